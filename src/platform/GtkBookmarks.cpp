#include "platform/GtkBookmarks.h"

#include "platform/AppPaths.h"
#include "platform/ForeignFile.h"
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

QList<QByteArray> gbFolders(const QByteArray &bytes)
{
    QList<QByteArray> out;
    for (const QByteArray &line : bytes.split('\n'))
        if (const std::optional<QByteArray> path = gbLocalPath(line))
            out.append(*path);
    return out;
}

} // namespace

namespace GtkBookmarks {

QString filePath()
{
    return AppPaths::configHome() + QStringLiteral("/gtk-3.0/bookmarks");
}

QList<QByteArray> folders()
{
    const SettingsFile::ReadResult read =
        SettingsFile::readBounded(filePath(), 1024 * 1024, SettingsFile::Links::follow);
    if (read.state != SettingsFile::State::read)
        return {};
    return gbFolders(read.bytes);
}

Changed change(const QList<QByteArray> &addPaths, const QList<QByteArray> &dropPaths)
{
    const QList<QByteArray> add = gbTrimmed(addPaths);
    const QList<QByteArray> drop = gbTrimmed(dropPaths);
    Changed changed;
    ForeignFile::Hooks hooks;
    // Read back as GTK reads it: what was added is listed, what was taken out is not.
    hooks.readBack = [&changed](const std::optional<QByteArray> &after) -> std::optional<QString> {
        const QList<QByteArray> listed = after ? gbFolders(*after) : QList<QByteArray>();
        for (const QByteArray &folder : std::as_const(changed.added))
            if (!listed.contains(folder))
                return QStringLiteral("yer imi dosyasında eklenen klasör yok");
        return std::nullopt;
    };
    const ForeignFile::Result result = ForeignFile::rewrite(
        filePath(), SettingsFile::Kind::profile,
        [&](const std::optional<QByteArray> &before) {
            changed.added.clear();
            changed.removed.clear();
            const QByteArray text = before.value_or(QByteArray());
            QList<QByteArray> lines = text.split('\n');
            if (!lines.isEmpty() && lines.constLast().isEmpty())
                lines.removeLast();
            // A file with CRLF lines gets ours the same way; the user's lines stay byte for byte.
            const QByteArray cr = !lines.isEmpty() && lines.constFirst().endsWith('\r') ? "\r" : "";
            for (const QByteArray &folder : drop) {
                const QByteArray ours = FileSystem::glibFileUri(folder);
                for (qsizetype at = 0; at < lines.size(); ++at) {
                    if (lines.at(at) == ours || lines.at(at) == ours + '\r') {
                        lines.removeAt(at);
                        changed.removed.append(folder);
                        break;
                    }
                }
            }
            QList<QByteArray> listed;
            for (const QByteArray &line : std::as_const(lines))
                if (const std::optional<QByteArray> path = gbLocalPath(line))
                    listed.append(*path);
            for (const QByteArray &folder : add) {
                if (listed.contains(folder))
                    continue;
                listed.append(folder);
                lines.append(FileSystem::glibFileUri(folder) + cr);
                changed.added.append(folder);
            }
            ForeignFile::Edit edit;
            if (changed.added.isEmpty() && changed.removed.isEmpty())
                return edit;
            edit.kind = ForeignFile::Edit::Kind::write;
            // The user's last line keeps its missing line break only while it stays the last.
            const bool lastBreak = text.isEmpty() || text.endsWith('\n') || !changed.added.isEmpty();
            edit.bytes = lines.isEmpty() ? QByteArray() : lines.join('\n') + (lastBreak ? "\n" : "");
            return edit;
        },
        hooks);
    if (!result.ok()) {
        changed.error = FileSystem::Error{result.code, result.why};
        changed.added.clear();
        changed.removed.clear();
    }
    return changed;
}

} // namespace GtkBookmarks
