#include "platform/UserDirs.h"

#include "platform/DesktopEntry.h"
#include "platform/FileSystem.h"
#include "platform/SettingsFile.h"

#include <QDir>

namespace {

// The file holds a handful of short lines; anything near this size is not what xdg-user-dirs wrote.
constexpr qint64 kUdFileLimit = 64 * 1024;

bool udIsKeyChar(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// The value between the quotes of one line, as the reference reader takes it: a backslash keeps
// the next character. nullopt when the quote is not closed.
std::optional<QByteArray> udQuoted(const QByteArray &line, qsizetype from)
{
    QByteArray out;
    for (qsizetype i = from; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '"')
            return out;
        if (c == '\\' && i + 1 < line.size())
            ++i;
        out.append(line[i]);
    }
    return std::nullopt;
}

std::optional<QString> udValue(const QByteArray &raw, const QString &home)
{
    QByteArray rest;
    QString base;
    if (raw.startsWith("$HOME/")) {
        if (home.isEmpty())
            return std::nullopt;
        base = home + QLatin1Char('/');
        rest = raw.mid(6);
    } else if (raw.startsWith('/')) {
        rest = raw;
    } else {
        return std::nullopt; // relative paths mean nothing here
    }
    for (const char c : std::as_const(rest))
        // Control characters, and what a shell sourcing the same file would expand differently.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f || c == '$' || c == '`')
            return std::nullopt;
    const QString text = QString::fromUtf8(rest);
    if (text.toUtf8() != rest)
        return std::nullopt; // not UTF-8: no path we could name back
    return QDir::cleanPath(base + text);
}

} // namespace

namespace UserDirs {

QMap<QString, QString> parse(const QByteArray &text, const QString &home)
{
    QMap<QString, QString> dirs;
    for (QByteArray line : text.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        qsizetype i = 0;
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        if (!line.mid(i).startsWith("XDG_"))
            continue;
        i += 4;
        const qsizetype keyStart = i;
        while (i < line.size() && udIsKeyChar(line[i]))
            ++i;
        const QByteArray name = line.mid(keyStart, i - keyStart);
        if (!name.endsWith("_DIR") || name.size() <= 4)
            continue;
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        if (i >= line.size() || line[i] != '=')
            continue;
        ++i;
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        if (i >= line.size() || line[i] != '"')
            continue;
        const std::optional<QByteArray> raw = udQuoted(line, i + 1);
        if (!raw)
            continue;
        if (const std::optional<QString> path = udValue(*raw, home))
            dirs.insert(QString::fromLatin1(name.chopped(4)), *path);
    }
    return dirs;
}

QMap<QString, QString> read(const QString &configHome, const QString &home)
{
    if (configHome.isEmpty())
        return {};
    const SettingsFile::ReadResult file = SettingsFile::readBounded(
        configHome + QStringLiteral("/user-dirs.dirs"), kUdFileLimit, SettingsFile::Links::follow);
    if (file.state != SettingsFile::State::read)
        return {};
    return parse(file.bytes, home);
}

QMap<QString, QString> current()
{
    return read(XdgDirs::current().configHome, QDir::cleanPath(FileSystem::homeFolder()));
}

} // namespace UserDirs
