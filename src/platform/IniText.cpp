#include "platform/IniText.h"

#include <QStringList>
#include <QStringView>

#include <algorithm>

namespace IniText {

std::optional<QString> lastValue(const QByteArray &text, const QString &group, const QString &key)
{
    bool inGroup = false;
    std::optional<QString> value;
    for (const QString &raw : QString::fromUtf8(text).split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')) || line.startsWith(QLatin1Char(';')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            // "[KDE][Sub]" is another group than "[KDE]".
            inGroup = line.endsWith(QLatin1Char(']')) && QStringView(line).mid(1, line.size() - 2) == group;
            continue;
        }
        if (!inGroup)
            continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        QStringView name = QStringView(line).left(eq).trimmed();
        if (const qsizetype marker = name.indexOf(QLatin1String("[$")); marker > 0)
            name = name.left(marker).trimmed();
        if (name == key)
            value = line.mid(eq + 1).trimmed();
    }
    return value;
}

} // namespace IniText

namespace IniText::QtIni {

namespace {

bool qiSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// One logical line from `pos` on: its start and end, and its first "=" outside quotes (-1: none).
// False at the end of the text.
bool qiLine(QByteArrayView data, qsizetype &pos, qsizetype &start, qsizetype &end, qsizetype &equals)
{
    const qsizetype n = data.size();
    bool quoted = false;
    equals = -1;
    start = pos;
    while (start < n && qiSpace(data[start]))
        ++start;
    qsizetype i = start;
    while (i < n) {
        const char ch = data[i++];
        if (ch == '=') {
            if (!quoted && equals < 0)
                equals = i - 1;
        } else if (ch == '\n' || ch == '\r') {
            if (i == start + 1) {
                ++start;
            } else if (!quoted) {
                --i;
                break;
            }
        } else if (ch == '\\') {
            if (i < n) {
                const char next = data[i++];
                if (i < n && ((next == '\n' && data[i] == '\r') || (next == '\r' && data[i] == '\n')))
                    ++i;
            }
        } else if (ch == '"') {
            quoted = !quoted;
        } else if (ch == ';') {
            if (i == start + 1) {
                while (i < n && data[i] != '\n' && data[i] != '\r')
                    ++i;
                while (i < n && qiSpace(data[i]))
                    ++i;
                start = i;
            } else if (!quoted) {
                --i;
                break;
            }
        }
    }
    pos = i;
    end = i;
    return end > start;
}

QString qiUnescapedKey(QByteArrayView key)
{
    const QString decoded = QString::fromUtf8(key);
    QString out;
    qsizetype i = 0;
    while (i < decoded.size()) {
        const QChar ch = decoded.at(i);
        if (ch == QLatin1Char('\\')) {
            out += QLatin1Char('/');
            ++i;
            continue;
        }
        if (ch != QLatin1Char('%') || i == decoded.size() - 1) {
            out += ch;
            ++i;
            continue;
        }
        qsizetype first = i + 1;
        int digits = 2;
        if (decoded.at(first) == QLatin1Char('U')) {
            ++first;
            digits = 4;
        }
        bool ok = false;
        const ushort code =
            first + digits > decoded.size() ? 0 : QStringView(decoded).sliced(first, digits).toUShort(&ok, 16);
        if (!ok) {
            out += QLatin1Char('%');
            ++i;
            continue;
        }
        out += QChar(code);
        i = first + digits;
    }
    return out;
}

QByteArrayView qiTrimmed(QByteArrayView text, qsizetype &offset)
{
    qsizetype b = 0;
    qsizetype e = text.size();
    while (b < e && qiSpace(text[b]))
        ++b;
    while (e > b && qiSpace(text[e - 1]))
        --e;
    offset = b;
    return text.sliced(b, e - b);
}

} // namespace

File parse(const QByteArray &text)
{
    File file;
    QByteArrayView data(text);
    qsizetype pos = data.startsWith("\xef\xbb\xbf") ? 3 : 0;
    QString group;
    qsizetype start = 0;
    qsizetype end = 0;
    qsizetype equals = -1;
    while (qiLine(data, pos, start, end, equals)) {
        const QByteArrayView line = data.sliced(start, end - start);
        if (line.startsWith('[')) {
            qsizetype close = line.indexOf(']');
            if (close < 0)
                close = line.size();
            qsizetype skip = 0;
            const QByteArrayView name = qiTrimmed(line.sliced(1, close - 1), skip);
            if (name.compare("general", Qt::CaseInsensitive) == 0)
                group.clear();
            else if (name.compare("%general", Qt::CaseInsensitive) == 0)
                group = QString::fromUtf8(name.sliced(1));
            else
                group = qiUnescapedKey(name);
            file.groups.append({group, end});
            continue;
        }
        if (!file.groups.isEmpty() && file.groups.last().name == group)
            file.groups.last().end = end;
        if (equals < 0)
            continue;
        qsizetype skip = 0;
        const QString key = qiUnescapedKey(qiTrimmed(data.sliced(start, equals - start), skip));
        qsizetype valueOffset = 0;
        const QByteArrayView value = qiTrimmed(data.sliced(equals + 1, end - equals - 1), valueOffset);
        Entry entry;
        entry.group = group;
        entry.key = group.isEmpty() ? key : group + QLatin1Char('/') + key;
        entry.valueBegin = equals + 1 + valueOffset;
        entry.valueEnd = entry.valueBegin + value.size();
        entry.lineEnd = end;
        file.entries.append(entry);
    }
    // The groups by name, as QSettings keeps them (the top level first): a key set in two of
    // them is taken from the one it reads last.
    QStringList names;
    for (const Entry &entry : std::as_const(file.entries))
        if (!names.contains(entry.group))
            names.append(entry.group);
    std::sort(names.begin(), names.end());
    for (Entry &entry : file.entries)
        entry.groupOrder = int(names.indexOf(entry.group));
    return file;
}

std::optional<Entry> effective(const File &file, const QString &key)
{
    std::optional<Entry> found;
    for (const Entry &entry : file.entries)
        if (entry.key == key && (!found || entry.groupOrder >= found->groupOrder))
            found = entry;
    return found;
}

std::optional<bool> toBool(QByteArrayView value)
{
    QByteArray text;
    bool quoted = false;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const char ch = value[i];
        if (ch == '"') {
            quoted = !quoted;
        } else if (ch == ',' && !quoted) {
            return std::nullopt; // a list
        } else if (ch == '\\' && i + 1 < value.size()) {
            const char next = value[++i];
            if (next == '\n' || next == '\r')
                continue;
            if (next != '\\' && next != '"' && next != '\'' && next != '?')
                return std::nullopt; // an escape not worth reading here
            text += next;
        } else {
            text += ch;
        }
    }
    if (text.startsWith("@@"))
        text.remove(0, 1);
    else if (text.startsWith('@'))
        return std::nullopt;
    return !(text.isEmpty() || text == "0" || text.compare("false", Qt::CaseInsensitive) == 0);
}

QByteArray withValue(const QByteArray &text, const QString &key, const QByteArray &value)
{
    const File file = parse(text);
    if (const auto entry = effective(file, key)) {
        QByteArray out = text;
        return out.replace(entry->valueBegin, entry->valueEnd - entry->valueBegin, value);
    }
    const QByteArray newline = text.contains("\r\n") ? QByteArray("\r\n") : QByteArray("\n");
    const qsizetype slash = key.lastIndexOf(QLatin1Char('/'));
    const QString group = slash < 0 ? QString() : key.left(slash);
    const QByteArray line = key.mid(slash + 1).toUtf8() + '=' + value;
    // After the last line of the group's last header, past a comment on it.
    for (qsizetype g = file.groups.size() - 1; g >= 0; --g) {
        if (file.groups.at(g).name != group)
            continue;
        qsizetype at = file.groups.at(g).end;
        while (at < text.size() && text[at] != '\n' && text[at] != '\r')
            ++at;
        QByteArray out = text;
        return out.insert(at, newline + line);
    }
    QByteArray out = text;
    if (!out.isEmpty() && !out.endsWith('\n') && !out.endsWith('\r'))
        out += newline;
    if (!out.isEmpty())
        out += newline;
    const QByteArray header = group.isEmpty() ? QByteArray("General") : group.toUtf8();
    return out + '[' + header + ']' + newline + line + newline;
}

} // namespace IniText::QtIni
