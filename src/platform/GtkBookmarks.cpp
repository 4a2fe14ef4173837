#include "platform/GtkBookmarks.h"

#include "platform/AppPaths.h"
#include "platform/SettingsFile.h"

namespace {

// The local path a line names, or none for a line of another kind (sftp://, a blank line).
std::optional<QByteArray> gbLocalPath(const QByteArray &line)
{
    const qsizetype space = line.indexOf(' ');
    const QByteArray uri = (space < 0 ? line : line.left(space)).trimmed();
    if (!uri.startsWith("file://"))
        return std::nullopt;
    QByteArray path = QByteArray::fromPercentEncoding(uri.mid(7));
    if (!path.startsWith('/'))
        return std::nullopt;
    while (path.size() > 1 && path.endsWith('/'))
        path.chop(1);
    return path;
}

QList<QByteArray> gbTrimmed(QList<QByteArray> paths)
{
    for (QByteArray &path : paths)
        while (path.size() > 1 && path.endsWith('/'))
            path.chop(1);
    return paths;
}

} // namespace

namespace GtkBookmarks {

QString filePath()
{
    return AppPaths::configHome() + QStringLiteral("/gtk-3.0/bookmarks");
}

QList<QByteArray> folders()
{
    const SettingsFile::ReadResult read = SettingsFile::readBounded(filePath(), 1024 * 1024, SettingsFile::Links::follow);
    QList<QByteArray> out;
    if (read.state != SettingsFile::State::read)
        return out;
    for (const QByteArray &line : read.bytes.split('\n'))
        if (const std::optional<QByteArray> path = gbLocalPath(line))
            out.append(*path);
    return out;
}

std::optional<FileSystem::Error> change(const QList<QByteArray> &addedPaths, const QList<QByteArray> &removedPaths)
{
    const QList<QByteArray> added = gbTrimmed(addedPaths);
    const QList<QByteArray> removed = gbTrimmed(removedPaths);
    const QString path = filePath();
    const SettingsFile::ReadResult read = SettingsFile::readBounded(path, 1024 * 1024, SettingsFile::Links::follow);
    if (read.state == SettingsFile::State::damaged)
        return FileSystem::Error{read.code, SettingsFile::problemText(read)}; // not ours to replace
    QList<QByteArray> lines = read.bytes.split('\n');
    if (!lines.isEmpty() && lines.constLast().isEmpty())
        lines.removeLast();
    QList<QByteArray> listed;
    QList<QByteArray> kept;
    for (const QByteArray &line : std::as_const(lines)) {
        const std::optional<QByteArray> local = gbLocalPath(line);
        if (local && removed.contains(*local))
            continue;
        if (local)
            listed.append(*local);
        kept.append(line);
    }
    for (const QByteArray &folder : added) {
        if (listed.contains(folder))
            continue;
        listed.append(folder);
        kept.append(FileSystem::glibFileUri(folder));
    }
    if (kept == lines)
        return std::nullopt;
    if (const auto error = FileSystem::makePath(path.section(QLatin1Char('/'), 0, -2), 0700))
        return error;
    return FileSystem::atomicWrite(path, kept.isEmpty() ? QByteArray() : kept.join('\n') + '\n', 0644);
}

} // namespace GtkBookmarks
