#include "env/SessionEnv.h"

#include "app/CommandRunner.h"
#include "platform/FileSystem.h"
#include "platform/FolderNames.h"
#include "platform/SettingsFile.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

namespace {

bool sessionNameChar(QChar c, bool first)
{
    return c == u'_' || (c.unicode() < 128 && (c.isLetter() || (!first && c.isDigit())));
}

bool sessionValidName(const QString &name)
{
    if (name.isEmpty())
        return false;
    for (qsizetype i = 0; i < name.size(); ++i)
        if (!sessionNameChar(name.at(i), i == 0))
            return false;
    return true;
}

// "$'…'" as systemctl prints values with special characters.
QString sessionUnquoteDollar(const QString &quoted)
{
    QString out;
    for (qsizetype i = 0; i < quoted.size(); ++i) {
        const QChar c = quoted.at(i);
        if (c != u'\\' || i + 1 >= quoted.size()) {
            out += c;
            continue;
        }
        const QChar n = quoted.at(++i);
        switch (n.unicode()) {
        case 'n':
            out += u'\n';
            break;
        case 't':
            out += u'\t';
            break;
        case 'r':
            out += u'\r';
            break;
        case 'e':
            out += QChar(0x1b);
            break;
        default:
            out += n;
            break;
        }
    }
    return out;
}

} // namespace

namespace SessionEnv {

QString expand(const QString &value, const QMap<QString, QString> &known)
{
    QString out;
    qsizetype i = 0;
    while (i < value.size()) {
        const QChar c = value.at(i);
        if (c == u'\\' && i + 1 < value.size()) {
            out += value.at(i + 1);
            i += 2;
            continue;
        }
        if (c != u'$' || i + 1 >= value.size()) {
            out += c;
            ++i;
            continue;
        }
        if (value.at(i + 1) == u'{') {
            const qsizetype close = value.indexOf(u'}', i + 2);
            if (close < 0) { // unfinished: kept as written
                out += value.mid(i);
                break;
            }
            const QString inner = value.mid(i + 2, close - i - 2);
            const qsizetype colon = inner.indexOf(u':');
            const QString name = colon < 0 ? inner : inner.left(colon);
            const QString current = known.value(name);
            if (colon >= 0 && inner.mid(colon + 1, 1) == QLatin1String("-"))
                out += current.isEmpty() ? expand(inner.mid(colon + 2), known) : current;
            else if (colon >= 0 && inner.mid(colon + 1, 1) == QLatin1String("+"))
                out += current.isEmpty() ? QString() : expand(inner.mid(colon + 2), known);
            else if (colon < 0)
                out += current;
            i = close + 1;
            continue;
        }
        qsizetype end = i + 1;
        while (end < value.size() && sessionNameChar(value.at(end), end == i + 1))
            ++end;
        if (end == i + 1) {
            out += c;
            ++i;
            continue;
        }
        out += known.value(value.mid(i + 1, end - i - 1));
        i = end;
    }
    return out;
}

void apply(const QString &text, QMap<QString, QString> &env)
{
    for (const QString &raw : text.split(u'\n')) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(u'#') || line.startsWith(u';'))
            continue;
        const qsizetype eq = line.indexOf(u'=');
        if (eq <= 0)
            continue;
        const QString name = line.left(eq).trimmed();
        if (!sessionValidName(name) || line.mid(eq + 1).trimmed().isEmpty())
            continue;
        QString value = line.mid(eq + 1).trimmed();
        // A value in matching quotes is taken without them and without expansion inside single ones.
        // systemd's generator refuses an empty value, quoted or not, and keeps what was there.
        if (value.size() >= 2 && value.front() == value.back() &&
            (value.front() == u'"' || value.front() == u'\'')) {
            const bool single = value.front() == u'\'';
            value = value.mid(1, value.size() - 2);
            if (value.isEmpty())
                continue;
            if (single) {
                env.insert(name, value);
                continue;
            }
        }
        env.insert(name, expand(value, env));
    }
}

QStringList files(const QString &home, bool system)
{
    QStringList folders{home + QStringLiteral("/.config/environment.d")};
    for (const char *folder : {"/etc/environment.d", "/run/environment.d", "/usr/local/lib/environment.d",
                               "/usr/lib/environment.d"})
        if (system)
            folders.append(FileSystem::systemPath(QString::fromLatin1(folder)));
    QMap<QString, QString> byName; // the first folder's file of each name
    for (const QString &path : folders) {
        const QDir folder(path);
        // A link to /dev/null (System) hides the name too; the bounded reader then reads nothing.
        for (const QString &name : FolderNames::endingWith(folder, QLatin1StringView(".conf"),
                                                           QDir::Files | QDir::System, QDir::Name))
            if (!byName.contains(name))
                byName.insert(name, folder.filePath(name));
    }
    return byName.values();
}

QMap<QString, QString> parseShowEnvironment(const QString &output)
{
    QMap<QString, QString> env;
    for (const QString &line : output.split(u'\n')) {
        const qsizetype eq = line.indexOf(u'=');
        if (eq <= 0 || !sessionValidName(line.left(eq)))
            continue;
        QString value = line.mid(eq + 1);
        if (value.startsWith(QLatin1String("$'")) && value.endsWith(u'\'') && value.size() >= 3)
            value = sessionUnquoteDollar(value.mid(2, value.size() - 3));
        env.insert(line.left(eq), value);
    }
    return env;
}

Reading read(const QString &home, const QString &systemctl, double timeout)
{
    Reading reading;
    QMap<QString, QString> fromFiles{{QStringLiteral("HOME"), home}};
    // Without a manager the session's programs get this session's PATH: a file's "$PATH" stands
    // for it, never for nothing (an empty element would be the current folder).
    const QString sessionPath = qEnvironmentVariable("PATH");
    if (!sessionPath.isEmpty())
        fromFiles.insert(QStringLiteral("PATH"), sessionPath);
    const CommandResult shown =
        CommandRunner::run(systemctl, {QStringLiteral("--user"), QStringLiteral("show-environment")},
                           std::nullopt, std::nullopt, timeout);
    if (shown.ok()) {
        reading.managerAnswered = true;
        reading.variables = parseShowEnvironment(shown.out);
        fromFiles = reading.variables;
    }
    const QMap<QString, QString> before = fromFiles;
    for (const QString &path : files(home, !reading.managerAnswered)) {
        // The user's files, perhaps a link to a FIFO or a huge file: read boundedly.
        const SettingsFile::ReadResult file =
            SettingsFile::readBounded(path, SettingsFile::Kind::profile, SettingsFile::Links::follow);
        if (file.state == SettingsFile::State::read)
            apply(QString::fromUtf8(file.bytes), fromFiles);
    }
    if (!reading.managerAnswered) {
        if (fromFiles.value(QStringLiteral("HOME")) == home) // the base, unless a file set it
            fromFiles.remove(QStringLiteral("HOME"));
        if (!sessionPath.isEmpty() && fromFiles.value(QStringLiteral("PATH")) == sessionPath)
            fromFiles.remove(QStringLiteral("PATH"));
        reading.variables = fromFiles;
        return reading;
    }
    for (auto it = fromFiles.cbegin(); it != fromFiles.cend(); ++it)
        if (!before.contains(it.key()))
            reading.variables.insert(it.key(), it.value());
    return reading;
}

} // namespace SessionEnv
