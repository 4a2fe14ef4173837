#include "env/DotEnv.h"

#include "env/EnvName.h"
#include "env/EnvSnapshot.h"
#include "env/PathAnalysis.h"

#include <QHash>
#include <algorithm>
#include <cctype>

namespace {

// The breaks the reader splits lines at, other than the line feed; written escaped so that a
// value holding one reads back whole.
bool dotEnvLineBreak(QChar c)
{
    switch (c.unicode()) {
    case 0x0B:
    case 0x0C:
    case 0x0D:
    case 0x85:
    case 0x2028:
    case 0x2029: return true;
    default: return false;
    }
}

QString dotEnvUnescape(const QString &inner)
{
    QString out;
    out.reserve(inner.size());
    for (qsizetype i = 0; i < inner.size(); ++i) {
        const QChar c = inner.at(i);
        if (c != QLatin1Char('\\')) {
            out.append(c);
            continue;
        }
        if (++i >= inner.size())
            break; // a trailing backslash is dropped
        const QChar next = inner.at(i);
        if (next == QLatin1Char('n')) {
            out.append(QLatin1Char('\n'));
        } else if (next == QLatin1Char('t')) {
            out.append(QLatin1Char('\t'));
        } else if (next == QLatin1Char('r')) {
            out.append(QLatin1Char('\r'));
        } else if (next == QLatin1Char('u') && i + 4 < inner.size()) {
            const QString hex = inner.mid(i + 1, 4);
            bool ok = std::all_of(hex.cbegin(), hex.cend(),
                                  [](QChar h) { return h.unicode() < 128 && std::isxdigit(h.unicode()); });
            const ushort code = ok ? hex.toUShort(&ok, 16) : 0;
            if (ok && dotEnvLineBreak(QChar(code))) {
                out.append(QChar(code));
                i += 4;
            } else {
                out.append(next);
            }
        } else {
            out.append(next);
        }
    }
    return out;
}

QString dotEnvValue(const QString &raw)
{
    if (raw.size() >= 2 && raw.startsWith(QLatin1Char('\'')) && raw.endsWith(QLatin1Char('\'')))
        return raw.mid(1, raw.size() - 2);
    if (raw.size() >= 2 && raw.startsWith(QLatin1Char('"')) && raw.endsWith(QLatin1Char('"')))
        return dotEnvUnescape(raw.mid(1, raw.size() - 2));
    QString value = raw;
    const qsizetype comment = value.indexOf(QLatin1String(" #"));
    if (comment >= 0)
        value.truncate(comment);
    while (!value.isEmpty() && value.back().isSpace())
        value.chop(1);
    return value;
}

bool dotEnvBare(const QString &value)
{
    if (value.isEmpty())
        return false;
    static const QString extra = QStringLiteral("-_./:@,+%");
    for (QChar c : value) {
        if (c.isLetterOrNumber() || c.isMark() || extra.contains(c))
            continue;
        return false;
    }
    return true;
}

QString dotEnvWrite(const QString &value)
{
    if (dotEnvBare(value))
        return value;
    QString escaped;
    escaped.reserve(value.size() + 2);
    escaped.append(QLatin1Char('"'));
    for (QChar c : value) {
        if (c == QLatin1Char('\\'))
            escaped.append(QStringLiteral("\\\\"));
        else if (c == QLatin1Char('"'))
            escaped.append(QStringLiteral("\\\""));
        else if (c == QLatin1Char('\n'))
            escaped.append(QStringLiteral("\\n"));
        else if (c == QLatin1Char('\r'))
            escaped.append(QStringLiteral("\\r"));
        else if (dotEnvLineBreak(c))
            escaped.append(QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0')));
        else
            escaped.append(c);
    }
    escaped.append(QLatin1Char('"'));
    return escaped;
}

} // namespace

namespace DotEnv {

const QString heading = QStringLiteral("# Tessaran ortam değişkenleri");

QList<EnvVar> parse(const QString &text)
{
    QList<EnvVar> vars;
    QHash<QString, qsizetype> index;
    for (const QString &rawLine : PathAnalysis::splitLines(text)) {
        QString line = rawLine.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1String("export ")))
            line = line.mid(7).trimmed();
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        const QString name = line.left(eq).trimmed();
        const QString value = dotEnvValue(line.mid(eq + 1).trimmed());
        if (name != QLatin1String("PATH") && EnvName::validate(name, {}))
            continue;
        if (auto it = index.constFind(name); it != index.cend()) {
            vars[*it].value = value;
            continue;
        }
        index.insert(name, vars.size());
        vars.append(EnvVar(name, value));
    }
    return vars;
}

QString emit(const EnvConfig &config)
{
    QStringList lines{heading};
    for (const EnvVar &v : config.vars)
        lines.append(v.name + QLatin1Char('=') + dotEnvWrite(v.value));
    if (!config.path.isEmpty())
        lines.append(QStringLiteral("PATH=") + dotEnvWrite(config.path.join(QLatin1Char(':'))));
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

EnvConfig merge(const QList<EnvVar> &imported, EnvConfig config)
{
    for (const EnvVar &v : imported) {
        if (v.name == QLatin1String("PATH")) {
            for (const QString &piece : v.value.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
                if (piece == QLatin1String("$PATH") || piece == QLatin1String("${PATH}") ||
                    config.path.contains(piece))
                    continue;
                config.path.append(piece);
            }
            continue;
        }
        auto same = std::find_if(config.vars.begin(), config.vars.end(),
                                 [&](const EnvVar &mine) { return mine.name == v.name; });
        if (same != config.vars.end())
            same->value = v.value;
        else
            config.vars.append(v);
    }
    return config;
}

} // namespace DotEnv

namespace EnvSnapshot {

const QString beginMarker = QStringLiteral("__TESSARAN_ENV_BEGIN__");

const QSet<QString> &systemNames()
{
    // What the login, the session and its manager set here: PAM and the display manager, logind,
    // the systemd user manager, the X server and the terminal.
    static const QSet<QString> names{
        QStringLiteral("HOME"),
        QStringLiteral("USER"),
        QStringLiteral("LOGNAME"),
        QStringLiteral("SHELL"),
        QStringLiteral("TMPDIR"),
        QStringLiteral("MAIL"),
        QStringLiteral("LANG"),
        QStringLiteral("LANGUAGE"),
        QStringLiteral("SSH_AUTH_SOCK"),
        QStringLiteral("SSH_AGENT_PID"),
        QStringLiteral("DISPLAY"),
        QStringLiteral("WAYLAND_DISPLAY"),
        QStringLiteral("XAUTHORITY"),
        QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
        QStringLiteral("XDG_RUNTIME_DIR"),
        QStringLiteral("XDG_CURRENT_DESKTOP"),
        QStringLiteral("XDG_DATA_DIRS"),
        QStringLiteral("XDG_CONFIG_DIRS"),
        QStringLiteral("XDG_MENU_PREFIX"),
        QStringLiteral("XDG_VTNR"),
        QStringLiteral("XDG_GREETER_DATA_DIR"),
        QStringLiteral("DESKTOP_SESSION"),
        QStringLiteral("GDMSESSION"),
        QStringLiteral("SESSION_MANAGER"),
        QStringLiteral("INVOCATION_ID"),
        QStringLiteral("JOURNAL_STREAM"),
        QStringLiteral("MANAGERPID"),
        QStringLiteral("SYSTEMD_EXEC_PID"),
        QStringLiteral("TERM"),
        QStringLiteral("COLORTERM"),
    };
    return names;
}

QMap<QString, QString> parse(const QByteArray &bytes)
{
    const QString text = QString::fromUtf8(bytes);
    const QString marker = QLatin1Char('\n') + beginMarker + QLatin1Char('\n');
    const qsizetype at = text.indexOf(marker);
    QMap<QString, QString> env;
    if (at < 0)
        return env;
    for (const QString &piece : text.mid(at + marker.size()).split(QChar(0), Qt::SkipEmptyParts)) {
        const qsizetype eq = piece.indexOf(QLatin1Char('='));
        if (eq <= 0)
            continue;
        env.insert(piece.left(eq), piece.mid(eq + 1));
    }
    return env;
}

EnvSource source(const QString &name, const QSet<QString> &mine)
{
    if (name == QLatin1String("PATH"))
        return EnvSource::merged;
    if (mine.contains(name))
        return EnvSource::tessaran;
    // logind's session and seat: XDG_SESSION_TYPE, XDG_SESSION_ID, XDG_SEAT, XDG_SEAT_PATH …
    if (systemNames().contains(name) || name.startsWith(QLatin1String("XDG_SESSION_")) ||
        name.startsWith(QLatin1String("XDG_SEAT")))
        return EnvSource::system;
    return EnvSource::shell;
}

} // namespace EnvSnapshot
