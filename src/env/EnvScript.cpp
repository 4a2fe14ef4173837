#include "env/EnvScript.h"

#include "env/EnvName.h"
#include "env/PathAnalysis.h"
#include "platform/MarkedBlock.h"
#include "shared/AppIdentity.h"

#include <QLocale>
#include <QSet>
#include <QVariantMap>

namespace EnvScript {

const QString beginMarker = QStringLiteral("# >>> Tessaran env >>>");
const QString endMarker = QStringLiteral("# <<< Tessaran env <<<");
const QString sourceLine = QStringLiteral("[ -f ~/.config/tessaran/env.sh ] && . ~/.config/tessaran/env.sh");
const QStringList defaultSystemPath{QStringLiteral("/usr/bin"), QStringLiteral("/bin"),
                                    QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")};

QString block()
{
    return beginMarker + QLatin1Char('\n') + sourceLine + QLatin1Char('\n') + endMarker;
}

namespace {

bool envScriptNameUsable(const QString &name)
{
    return !EnvName::validate(name, {}).has_value();
}

} // namespace

QStringList pathBlock(const QStringList &entries)
{
    if (entries.isEmpty())
        return {};
    QStringList words;
    for (auto it = entries.crbegin(); it != entries.crend(); ++it)
        words.append(ShellQuote::pathWord(*it));
    return {QStringLiteral("for __tessaran_p in ") + words.join(QLatin1Char(' ')) + QStringLiteral("; do"),
            QStringLiteral(
                "  case \":$PATH:\" in *\":$__tessaran_p:\"*) ;; *) PATH=\"$__tessaran_p:$PATH\" ;; esac"),
            QStringLiteral("done"), QStringLiteral("unset __tessaran_p"), QStringLiteral("export PATH")};
}

QString envSh(const EnvConfig &config)
{
    QStringList lines{
        QStringLiteral(
            "# Tessaran tarafından üretildi — elle düzenleme; Tessaran › Ortam Değişkenleri'nden değiştir."),
        QStringLiteral("# Kabuk: giriş dosyalarındaki Tessaran bloğu (~/.zprofile, ~/.profile …) bu dosyayı kaynaklar."),
    };
    for (const EnvVar &v : config.vars) {
        if (envScriptNameUsable(v.name))
            lines.append(QStringLiteral("export ") + v.name + QLatin1Char('=') + ShellQuote::quote(v.value));
    }
    QStringList entries;
    QSet<QString> keys;
    for (const QString &entry : config.path) {
        if (entry.isEmpty())
            continue;
        QString key = entry;
        while (key.size() > 1 && key.endsWith(QLatin1Char('/')))
            key.chop(1);
        if (keys.contains(key))
            continue;
        keys.insert(key);
        entries.append(entry);
    }
    lines += pathBlock(entries);
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

namespace {

// A blank line between the user's lines and the block, which taking it out takes too.
const MarkedBlock &envScriptMarks()
{
    static const MarkedBlock marks{beginMarker, endMarker, true};
    return marks;
}

} // namespace

BlockState blockState(const QString &profile)
{
    switch (envScriptMarks().state(profile)) {
    case MarkedBlock::State::none:
        return BlockState::none;
    case MarkedBlock::State::wellFormed:
        return BlockState::wellFormed;
    case MarkedBlock::State::broken:
        break;
    }
    return BlockState::broken;
}

bool hasBlock(const QString &profile)
{
    return blockState(profile) == BlockState::wellFormed;
}

QString withBlock(const QString &profile)
{
    // Always the last thing the profile does, so it comes after the user's own PATH lines.
    const std::optional<QString> without = envScriptMarks().without(profile);
    if (!without)
        return profile;
    return *envScriptMarks().with(*without, sourceLine + QLatin1Char('\n'));
}

QString withoutBlock(const QString &profile)
{
    const QString text = envScriptMarks().without(profile).value_or(profile);
    for (QChar c : text)
        if (c != QLatin1Char('\n') && c != QLatin1Char('\r'))
            return text;
    return {};
}

QString backupName(const QString &fileName, const QDateTime &date)
{
    return fileName + QStringLiteral(".tessaran-bak-") +
           QLocale::c().toString(date.toLocalTime(), QStringLiteral("yyyyMMdd-HHmmss"));
}

namespace {

const QString kSystemctl = QStringLiteral("systemctl");

} // namespace

QList<Command> sessionCommands(const EnvConfig &config, const QString &home, const QString &sessionPath)
{
    // What the file would give at the next login, no more: a value it leaves out is left out here too.
    const QStringList leftOut = environmentConf(config, home).leftOut;
    QList<Command> commands;
    for (const EnvVar &v : config.vars) {
        if (!envScriptNameUsable(v.name) || v.name == QLatin1String("PATH"))
            continue;
        // The file cannot carry an empty value, so the next login has no such variable: the
        // running session loses it now too rather than holding an empty one until then.
        if (v.value.isEmpty())
            commands.append({kSystemctl, QStringLiteral("--user"), QStringLiteral("unset-environment"), v.name});
        else if (!leftOut.contains(v.name))
            commands.append({kSystemctl, QStringLiteral("--user"), QStringLiteral("set-environment"),
                             v.name + u'=' + v.value});
    }
    QStringList folders;
    for (const QString &entry : config.path) {
        if (!entry.isEmpty() && !leftOut.contains(QStringLiteral("PATH: ") + entry))
            folders.append(PathAnalysis::normalize(entry, home));
    }
    if (folders.isEmpty())
        return commands;
    const QStringList base = sessionPath.split(u':', Qt::SkipEmptyParts);
    folders.append(base.isEmpty() ? defaultSystemPath : base);
    folders.removeDuplicates();
    commands.append({kSystemctl, QStringLiteral("--user"), QStringLiteral("set-environment"),
                     QStringLiteral("PATH=") + folders.join(u':')});
    return commands;
}

QList<Command> unsetCommands(const QStringList &oldNames, const QStringList &newNames)
{
    QList<Command> commands;
    for (const QString &name : oldNames)
        if (!newNames.contains(name))
            commands.append({kSystemctl, QStringLiteral("--user"), QStringLiteral("unset-environment"), name});
    return commands;
}

QString commandVerb(const Command &command)
{
    return command.value(2);
}

QString commandName(const Command &command)
{
    return command.value(3).section(u'=', 0, 0);
}

QString commandScript(const QList<Command> &commands)
{
    QStringList lines;
    for (const Command &command : commands) {
        QStringList words;
        for (const QString &word : command)
            words.append(ShellQuote::quote(word));
        lines.append(words.join(QLatin1Char(' ')));
    }
    return lines.join(QStringLiteral("; "));
}

EnvironmentConf environmentConf(const EnvConfig &config, const QString &home)
{
    const auto writable = [](const QString &value) {
        for (const QChar c : value)
            if (c == u'$' || c == u'\\' || c.category() == QChar::Other_Control)
                return false;
        return true;
    };
    EnvironmentConf conf;
    QStringList lines{QStringLiteral(
        "# Tessaran tarafından üretildi — elle düzenleme; Tessaran › Ortam Değişkenleri'nden değiştir.")};
    for (const EnvVar &v : config.vars) {
        // systemd's generator drops an empty value as invalid syntax, quoted or not.
        if (!envScriptNameUsable(v.name) || v.name == QLatin1String("PATH") || !writable(v.value) ||
            v.value.isEmpty()) {
            conf.leftOut.append(v.name);
            continue;
        }
        // Quotes keep blanks at the ends as written; a quote anywhere would open one.
        const bool quoted = v.value != v.value.trimmed() || v.value.contains(u'"') || v.value.contains(u'\'');
        QString value = v.value;
        if (quoted)
            value = u'"' + value.replace(u'"', QStringLiteral("\\\"")) + u'"';
        lines.append(v.name + u'=' + value);
    }
    QStringList folders;
    for (const QString &entry : config.path) {
        if (entry.isEmpty())
            continue;
        const QString folder = PathAnalysis::normalize(entry, home);
        if (writable(folder) && !folder.contains(u':') && folder == folder.trimmed())
            folders.append(folder);
        else
            conf.leftOut.append(QStringLiteral("PATH: ") + entry);
    }
    folders.removeDuplicates();
    if (!folders.isEmpty())
        lines.append(QStringLiteral("PATH=") + folders.join(u':') + QStringLiteral(":${PATH}"));
    conf.text = lines.join(u'\n') + u'\n';
    return conf;
}

std::optional<QString> systemPathCommand(const QStringList &folders)
{
    QStringList kept;
    for (const QString &folder : folders) {
        if (folder.isEmpty())
            continue;
        if (folder.contains(QLatin1Char('\n')) || folder.contains(QLatin1Char('\r')))
            return std::nullopt;
        kept.append(folder);
    }
    const QString file = QStringLiteral("/etc/profile.d/tessaran.sh");
    QString command;
    if (kept.isEmpty()) {
        command = QStringLiteral("/bin/rm -f ") + file;
    } else {
        // Login shells source it through /etc/profile; the same block as env.sh, so sourcing it
        // twice adds nothing.
        QStringList words{ShellQuote::quote(QStringLiteral(
            "# Tessaran tarafından üretildi — elle düzenleme; Tessaran › Ortam Değişkenleri › Sistem'den değiştir."))};
        for (const QString &line : pathBlock(kept))
            words.append(ShellQuote::quote(line));
        command = QStringLiteral("/bin/mkdir -p /etc/profile.d && /usr/bin/printf '%s\\n' ") +
                  words.join(QLatin1Char(' ')) + QStringLiteral(" > ") + file +
                  QStringLiteral(" && /bin/chmod 644 ") + file;
    }
    command.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    command.replace(QLatin1Char('"'), QStringLiteral("\\\""));
    return QStringLiteral("do shell script \"") + command +
           QStringLiteral("\" with administrator privileges");
}

} // namespace EnvScript
