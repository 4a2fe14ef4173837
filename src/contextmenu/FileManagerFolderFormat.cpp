#include "contextmenu/FileManagerFormat.h"

#include "platform/FileSystem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

bool FolderActionFormat::isOurs(const QString &fileName, const QByteArray &bytes) const
{
    return fileName.startsWith(fmPrefix) && bytes.split('\n').contains(fmKeyMarker);
}

std::optional<QByteArray> FolderActionFormat::ourBytes(const QString &path) const
{
    std::optional<QByteArray> bytes = FileSystem::readAll(path);
    if (!bytes || !isOurs(QFileInfo(path).fileName(), *bytes))
        return std::nullopt;
    return bytes;
}

QList<FolderActionFormat::OurFile> FolderActionFormat::ourFiles(const QSet<QString> &skip) const
{
    const QString base = folder();
    QList<OurFile> found;
    for (const QString &sub : subfolders()) {
        const QDir dir(base + QLatin1Char('/') + sub);
        for (const QFileInfo &info :
             dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name)) {
            if (info.isSymLink() || skip.contains(sub + info.fileName()))
                continue;
            if (std::optional<QByteArray> bytes = ourBytes(info.filePath()))
                found.append({sub + info.fileName(), std::move(*bytes)});
        }
    }
    return found;
}

void FolderActionFormat::removeEmptySubfolders() const
{
    for (const QString &sub : subfolders())
        if (!sub.isEmpty())
            QDir(folder()).rmdir(sub); // only when empty
}

void FolderActionFormat::write(const QList<FmAction> &actions, const QString &extension, FmWrite &out) const
{
    const QString base = folder();
    QSet<QString> keep;
    for (FmFile file : render(actions, extension)) {
        const QString path = base + QLatin1Char('/') + file.relativePath;
        const bool exists = FileSystem::exists(path);
        const std::optional<QByteArray> present = exists ? ourBytes(path) : std::nullopt;
        if (exists && !present) {
            out.result.errors.append(QStringLiteral("Başka bir dosya var, üzerine yazılmadı: ") + path);
            continue;
        }
        if (present)
            file.bytes = withUserSwitches(file.bytes, *present);
        if (present && says(file.bytes, *present) && fmMode(path) == file.mode) {
            // Unchanged (the file manager's own editor may have written it in its form): a rewrite
            // would only make each running file manager read its actions again.
            out.batch.keep(path);
        } else if (const auto made = FileSystem::makePath(QFileInfo(path).absolutePath(), 0755)) {
            out.result.errors.append(made->message);
            continue;
        } else if (const auto failed = out.batch.add(path, file.bytes, file.mode)) {
            out.result.errors.append(failed->message);
            continue;
        }
        keep.insert(file.relativePath);
        out.result.written.append({format(), path, file.actions});
    }
    // What is ours and no longer wanted goes once the new files are in place (the batch's
    // temporaries would look like ours before).
    out.afterCommit.append([this, keep] {
        // The files just written are ours and stay: only the others are read.
        for (const OurFile &old : ourFiles(keep))
            QFile::remove(folder() + QLatin1Char('/') + old.relativePath);
        removeEmptySubfolders();
    });
}

QStringList FolderActionFormat::remove(QStringList &failures) const
{
    QStringList removed;
    for (const OurFile &old : ourFiles()) {
        const QString path = folder() + QLatin1Char('/') + old.relativePath;
        if (QFile::remove(path))
            removed.append(path);
        else
            failures.append(QStringLiteral("Kaldırılamadı: ") + path);
    }
    removeEmptySubfolders();
    return removed;
}

ActionsState FolderActionFormat::state(const QList<FmAction> &actions, const QString &extension) const
{
    QHash<QString, QByteArray> ours;
    for (OurFile &file : ourFiles())
        ours.insert(file.relativePath, std::move(file.bytes));
    if (ours.isEmpty())
        return ActionsState::notRegistered;
    const QList<FmFile> files = render(actions, extension);
    if (files.size() != ours.size())
        return ActionsState::stale;
    for (const FmFile &file : files) {
        const auto it = ours.constFind(file.relativePath);
        if (it == ours.cend() || !says(file.bytes, *it) ||
            (fmMode(folder() + QLatin1Char('/') + file.relativePath) & 0111) != (file.mode & 0111))
            return ActionsState::stale;
    }
    return ActionsState::registered;
}
