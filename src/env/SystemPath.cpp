#include "env/SystemPath.h"

#include <QMap>
#include <QRegularExpression>

namespace {

// Stands for "$PATH" inside an expanded value until the value is split into folders.
const QChar kOldPath(0xE000);

struct SpState
{
    QMap<QString, QString> vars; // plain assignments seen so far, for "$NAME" in later values
    int depth = 0;               // files sourced within files
};

QString spTrim(const QString &text)
{
    qsizetype a = 0;
    qsizetype b = text.size();
    while (a < b && (text.at(a) == QLatin1Char(' ') || text.at(a) == QLatin1Char('\t')))
        ++a;
    while (b > a && (text.at(b - 1) == QLatin1Char(' ') || text.at(b - 1) == QLatin1Char('\t') ||
                     text.at(b - 1) == QLatin1Char('\r')))
        --b;
    return text.mid(a, b - a);
}

bool spNameChar(QChar c, bool first)
{
    return c == QLatin1Char('_') || (c.unicode() < 128 && (c.isLetter() || (!first && c.isDigit())));
}

// One "$…" at `i` (pointing at the "$"): appends its value and returns the index after it.
qsizetype spExpand(const QString &text, qsizetype i, QString &out, const QString &home, const SpState &state)
{
    auto valueOf = [&](const QString &name) -> QString {
        if (name == QLatin1String("PATH"))
            return QString(kOldPath);
        if (name == QLatin1String("HOME"))
            return home;
        return state.vars.contains(name) ? state.vars.value(name) : QLatin1Char('$') + name;
    };
    const qsizetype start = i + 1;
    if (start < text.size() && text.at(start) == QLatin1Char('{')) {
        const qsizetype close = text.indexOf(QLatin1Char('}'), start);
        if (close < 0) {
            out += text.mid(i);
            return text.size();
        }
        const QString inner = text.mid(start + 1, close - start - 1);
        // The usual ways of adding to a PATH that may be empty.
        if (inner == QLatin1String("PATH:+:$PATH") || inner == QLatin1String("PATH:+:${PATH"))
            out += QLatin1Char(':') + QString(kOldPath);
        else if (inner == QLatin1String("PATH:+$PATH:"))
            out += QString(kOldPath) + QLatin1Char(':');
        else
            out += valueOf(inner);
        qsizetype after = close + 1;
        // "${PATH:+:${PATH}}" closes twice.
        if (inner == QLatin1String("PATH:+:${PATH") && after < text.size() && text.at(after) == QLatin1Char('}'))
            ++after;
        return after;
    }
    qsizetype end = start;
    while (end < text.size() && spNameChar(text.at(end), end == start))
        ++end;
    if (end == start) {
        out += QLatin1Char('$');
        return start;
    }
    out += valueOf(text.mid(start, end - start));
    return end;
}

// One shell word from `i`: quotes removed, "$NAME" expanded. `i` ends after the word.
QString spWord(const QString &text, qsizetype &i, const QString &home, const SpState &state)
{
    QString out;
    while (i < text.size()) {
        const QChar c = text.at(i);
        if (c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char(';') || c == QLatin1Char('&') ||
            c == QLatin1Char('|') || c == QLatin1Char(')'))
            break;
        if (c == QLatin1Char('\'')) {
            const qsizetype close = text.indexOf(QLatin1Char('\''), i + 1);
            const qsizetype end = close < 0 ? text.size() : close;
            out += text.mid(i + 1, end - i - 1);
            i = end + 1;
        } else if (c == QLatin1Char('"')) {
            ++i;
            while (i < text.size() && text.at(i) != QLatin1Char('"')) {
                const QChar d = text.at(i);
                if (d == QLatin1Char('\\') && i + 1 < text.size() &&
                    QStringLiteral("\"\\$`").contains(text.at(i + 1))) {
                    out += text.at(i + 1);
                    i += 2;
                } else if (d == QLatin1Char('$')) {
                    i = spExpand(text, i, out, home, state);
                } else {
                    out += d;
                    ++i;
                }
            }
            ++i;
        } else if (c == QLatin1Char('\\') && i + 1 < text.size()) {
            out += text.at(i + 1);
            i += 2;
        } else if (c == QLatin1Char('$')) {
            i = spExpand(text, i, out, home, state);
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

QList<SystemPath::Entry> spSplit(const QString &value, const QString &source, const QList<SystemPath::Entry> &old)
{
    QStringList oldFolders;
    for (const SystemPath::Entry &e : old)
        oldFolders.append(e.folder);
    QList<SystemPath::Entry> out;
    for (const QString &piece : value.split(QLatin1Char(':'))) {
        if (piece == QString(kOldPath))
            out += old;
        else if (piece.contains(kOldPath))
            out.append({QString(piece).replace(kOldPath, oldFolders.join(QLatin1Char(':'))), source});
        else if (!piece.isEmpty()) // an empty piece would be the working folder; no login means it
            out.append({piece, source});
    }
    return out;
}

// A test on the user id or on a system file's presence ("[ -d /etc/profile.d ]"): true or false
// when it is one, nullopt for any other test.
std::optional<bool> spCondition(const QString &cond, const SystemPath::Reading &reading)
{
    const bool root = reading.root;
    static const QRegularExpression file(
        QStringLiteral(R"re(^\s*\[\[?\s+(-[defr])\s+"?(/[^\s"$;]*)"?\s+\]\]?\s*;?\s*$)re"));
    if (const QRegularExpressionMatch f = file.match(cond); f.hasMatch()) {
        if (f.captured(1) == QLatin1String("-d"))
            return !reading.list(f.captured(2)).isEmpty();
        return reading.read(f.captured(2)).has_value();
    }
    static const QRegularExpression uid(
        QStringLiteral(R"re((?:\$\(id -u\)|`id -u`|\$\{?E?UID\}?)"?\s*(-eq|-ne|=|==|!=)\s*"?0"?)re"));
    const QRegularExpressionMatch m = uid.match(cond);
    if (!m.hasMatch())
        return std::nullopt;
    const bool equal = m.captured(1) != QLatin1String("-ne") && m.captured(1) != QLatin1String("!=");
    return equal ? root : !root;
}

bool spStartsWord(const QString &line, const char *word)
{
    const QString w = QString::fromLatin1(word);
    return line == w || line.startsWith(w + QLatin1Char(' ')) || line.startsWith(w + QLatin1Char(';')) ||
           line.startsWith(w + QLatin1Char('\t'));
}

struct SpFrame
{
    bool parentActive = true;
    std::optional<bool> condition; // nullopt: not known, so neither branch counts
    bool inElse = false;
    bool abandoned = false; // an elif: what follows is not followed
    bool active() const
    {
        if (!parentActive || abandoned || !condition)
            return false;
        return inElse ? !*condition : *condition;
    }
};

void spFollow(const QString &text, const QString &source, QList<SystemPath::Entry> &entries,
              const SystemPath::Reading &reading, const std::function<void(const QString &)> &sourced,
              SpState &state);

// The PATH assignments and plain variables of one active line.
void spAssignments(const QString &line, const QString &source, QList<SystemPath::Entry> &entries,
                   const SystemPath::Reading &reading, SpState &state)
{
    static const QRegularExpression assignment(QStringLiteral(R"((?:^|[\s;])([A-Za-z_][A-Za-z0-9_]*)=)"));
    qsizetype from = 0;
    while (true) {
        const QRegularExpressionMatch m = assignment.match(line, from);
        if (!m.hasMatch())
            return;
        qsizetype i = m.capturedEnd(0);
        const QString name = m.captured(1);
        const QString value = spWord(line, i, reading.home, state);
        if (name == QLatin1String("PATH"))
            entries = spSplit(value, source, entries);
        else if (!value.contains(kOldPath))
            state.vars.insert(name, value);
        from = std::max(i, m.capturedEnd(0));
    }
}

void spFollow(const QString &text, const QString &source, QList<SystemPath::Entry> &entries,
              const SystemPath::Reading &reading, const std::function<void(const QString &)> &sourced,
              SpState &state)
{
    QString joined = text;
    joined.replace(QStringLiteral("\\\n"), QString());
    const QStringList lines = joined.split(QLatin1Char('\n'));
    QList<SpFrame> frames;
    auto active = [&] { return frames.isEmpty() || frames.last().active(); };
    int skipLoop = 0; // depth of loops whose bodies are not followed
    int skipCase = 0;
    for (const QString &raw : lines) {
        const QString line = spTrim(raw);
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (skipCase > 0) {
            if (line == QLatin1String("esac") || line.endsWith(QLatin1String(" esac")) ||
                line.endsWith(QLatin1String(";esac")))
                --skipCase;
            continue;
        }
        if (skipLoop > 0) {
            if (spStartsWord(line, "for") || spStartsWord(line, "while") || spStartsWord(line, "until"))
                ++skipLoop;
            if (line == QLatin1String("done") || line.startsWith(QLatin1String("done ")) ||
                line.endsWith(QLatin1String("; done")) || line.endsWith(QLatin1String(";done")))
                --skipLoop;
            continue;
        }
        if (spStartsWord(line, "if")) {
            const qsizetype then = line.indexOf(QLatin1String("then"));
            const QString cond = line.mid(3, then < 0 ? -1 : then - 3);
            SpFrame frame{active(), spCondition(cond, reading), false, false};
            if (line.endsWith(QLatin1String("fi")) && then >= 0) {
                // All on one line: follow the branch taken, if known.
                const QString body = line.mid(then + 4, line.size() - then - 6);
                const qsizetype elsePos = body.indexOf(QLatin1String("else"));
                if (frame.parentActive && frame.condition) {
                    const QString branch =
                        *frame.condition ? body.left(elsePos < 0 ? body.size() : elsePos)
                                         : (elsePos < 0 ? QString() : body.mid(elsePos + 4));
                    spAssignments(branch, source, entries, reading, state);
                }
                continue;
            }
            frames.append(frame);
            const QString rest = then < 0 ? QString() : spTrim(line.mid(then + 4));
            if (!rest.isEmpty() && active())
                spAssignments(rest, source, entries, reading, state);
            continue;
        }
        if (spStartsWord(line, "elif")) {
            if (!frames.isEmpty())
                frames.last().abandoned = true;
            continue;
        }
        if (spStartsWord(line, "else")) {
            if (!frames.isEmpty())
                frames.last().inElse = true;
            const QString rest = spTrim(line.mid(4));
            if (!rest.isEmpty() && active())
                spAssignments(rest, source, entries, reading, state);
            continue;
        }
        if (line == QLatin1String("fi") || line.startsWith(QLatin1String("fi "))) {
            if (!frames.isEmpty())
                frames.removeLast();
            continue;
        }
        if (spStartsWord(line, "then"))
            continue;
        if (spStartsWord(line, "case")) {
            if (!line.endsWith(QLatin1String("esac")))
                ++skipCase;
            continue;
        }
        const bool oneLineLoop = line.endsWith(QLatin1String("done"));
        if (spStartsWord(line, "for")) {
            if (!oneLineLoop)
                ++skipLoop;
            if (!active())
                continue;
            static const QRegularExpression own(QStringLiteral(R"(^for __tessaran_p in (.*);\s*do$)"));
            const QRegularExpressionMatch m = own.match(line);
            if (m.hasMatch()) {
                // The generated block: each folder goes in front unless PATH has it already.
                const QString words = m.captured(1);
                qsizetype i = 0;
                while (i < words.size()) {
                    while (i < words.size() && words.at(i) == QLatin1Char(' '))
                        ++i;
                    if (i >= words.size())
                        break;
                    const QString folder = spWord(words, i, reading.home, state);
                    const bool present = std::any_of(entries.cbegin(), entries.cend(),
                                                     [&](const SystemPath::Entry &e) { return e.folder == folder; });
                    if (!folder.isEmpty() && !present)
                        entries.prepend({folder, source});
                }
            } else if (line.contains(QLatin1String("/etc/profile.d/")) && line.contains(QLatin1String("*.sh"))) {
                sourced(QStringLiteral("/etc/profile.d"));
            }
            continue;
        }
        if (spStartsWord(line, "while") || spStartsWord(line, "until")) {
            if (!oneLineLoop)
                ++skipLoop;
            continue;
        }
        if (!active())
            continue;
        static const QRegularExpression sourcing(
            QStringLiteral(R"((?:^|[\s;'])(?:\.|source)\s+['"]?(/etc/profile)['"]?(?:$|[\s;']))"));
        if (const QRegularExpressionMatch m = sourcing.match(line); m.hasMatch()) {
            sourced(m.captured(1));
            continue;
        }
        spAssignments(line, source, entries, reading, state);
    }
}

void spFollowFile(const QString &path, QList<SystemPath::Entry> &entries, const SystemPath::Reading &reading,
                  SpState &state)
{
    // A file that sources itself, or a loop of them, ends here.
    if (state.depth > 8)
        return;
    const std::optional<QString> text = reading.read(path);
    if (!text)
        return;
    ++state.depth;
    spFollow(*text, path, entries, reading,
             [&](const QString &what) {
                 if (what == QLatin1String("/etc/profile.d")) {
                     for (const QString &name : reading.list(what))
                         if (name.endsWith(QLatin1String(".sh")))
                             spFollowFile(what + QLatin1Char('/') + name, entries, reading, state);
                 } else {
                     spFollowFile(what, entries, reading, state);
                 }
             },
             state);
    --state.depth;
}

} // namespace

namespace SystemPath {

Shell shellFor(const QString &program)
{
    return program.section(QLatin1Char('/'), -1) == QLatin1String("zsh") ? Shell::zsh : Shell::sh;
}

std::optional<QString> environmentFilePath(const QString &text)
{
    std::optional<QString> found;
    for (const QString &raw : text.split(QLatin1Char('\n'))) {
        QString line = spTrim(raw);
        if (line.startsWith(QLatin1String("export ")))
            line = spTrim(line.mid(7));
        if (!line.startsWith(QLatin1String("PATH=")))
            continue;
        QString value = line.mid(5);
        if (value.size() >= 2 && (value.startsWith(QLatin1Char('"')) || value.startsWith(QLatin1Char('\''))) &&
            value.endsWith(value.at(0)))
            value = value.mid(1, value.size() - 2);
        found = value; // the last one counts
    }
    return found;
}

std::optional<QString> loginDefsPath(const QString &text, bool root)
{
    const QString key = root ? QStringLiteral("ENV_SUPATH") : QStringLiteral("ENV_PATH");
    std::optional<QString> found;
    for (const QString &raw : text.split(QLatin1Char('\n'))) {
        const QString line = spTrim(raw);
        const QStringList words = line.split(QRegularExpression(QStringLiteral("[ \\t]+")), Qt::SkipEmptyParts);
        if (words.size() < 2 || words.first() != key)
            continue;
        QString value = words.at(1);
        if (value.startsWith(QLatin1String("PATH=")))
            value = value.mid(5);
        found = value;
    }
    return found;
}

void followShellText(const QString &text, const QString &source, QList<Entry> &entries, const Reading &reading,
                     const std::function<void(const QString &)> &sourced)
{
    SpState state;
    spFollow(text, source, entries, reading, sourced, state);
}

QList<Entry> login(Shell shell, const Reading &reading)
{
    QList<Entry> entries;
    // What login(1) sets, then what pam_env puts over it.
    if (const std::optional<QString> defs = reading.read(QStringLiteral("/etc/login.defs")))
        if (const std::optional<QString> value = loginDefsPath(*defs, reading.root))
            entries = spSplit(*value, QStringLiteral("/etc/login.defs"), {});
    if (const std::optional<QString> env = reading.read(QStringLiteral("/etc/environment")))
        if (const std::optional<QString> value = environmentFilePath(*env))
            entries = spSplit(QString(*value).replace(QStringLiteral("$PATH"), QString()),
                              QStringLiteral("/etc/environment"), {});
    SpState state;
    if (shell == Shell::sh) {
        spFollowFile(QStringLiteral("/etc/profile"), entries, reading, state);
    } else {
        for (const char *name : {"zshenv", "zprofile"}) {
            const QString debian = QStringLiteral("/etc/zsh/") + QLatin1String(name);
            spFollowFile(reading.read(debian) ? debian : QStringLiteral("/etc/") + QLatin1String(name), entries,
                         reading, state);
        }
    }
    return entries;
}

QStringList ownFolders(const QString &text, const QString &home)
{
    Reading reading;
    reading.home = home;
    reading.read = [](const QString &) { return std::nullopt; };
    reading.list = [](const QString &) { return QStringList(); };
    QList<Entry> entries;
    followShellText(text, ownFile, entries, reading, [](const QString &) {});
    QStringList folders;
    for (const Entry &e : entries)
        folders.append(e.folder);
    return folders;
}

} // namespace SystemPath
