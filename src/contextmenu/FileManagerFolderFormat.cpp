#include "contextmenu/FileManagerFormat.h"

#include "platform/FileSystem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

bool FolderActionFormat::isOurs(const QString &path) const
{
    const auto bytes = FileSystem::readAll(path);
    if (!bytes)
        return false;
    return QFileInfo(path).fileName().startsWith(fmPrefix) && bytes->split('\n').contains(fmKeyMarker);
}

QStringList FolderActionFormat::ourFiles() const
{
    const QString base = folder();
    QStringList found;
    for (const QString &sub : subfolders()) {
        const QDir dir(base + QLatin1Char('/') + sub);
        for (const QFileInfo &info :
             dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name)) {
            if (info.isSymLink())
                continue;
            if (isOurs(info.filePath()))
                found.append(sub + info.fileName());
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
    for (const FmFile &file : render(actions, extension)) {
        const QString path = base + QLatin1Char('/') + file.relativePath;
        if (FileSystem::exists(path) && !isOurs(path)) {
            out.result.errors.append(QStringLiteral("Başka bir dosya var, üzerine yazılmadı: ") + path);
            continue;
        }
        if (const auto made = FileSystem::makePath(QFileInfo(path).absolutePath(), 0755)) {
            out.result.errors.append(made->message);
            continue;
        }
        if (const auto failed = out.batch.add(path, file.bytes, file.mode)) {
            out.result.errors.append(failed->message);
            continue;
        }
        keep.insert(file.relativePath);
        out.result.written.append({format(), path, file.actions});
    }
    // What is ours and no longer wanted goes once the new files are in place (the batch's
    // temporaries would look like ours before).
    out.afterCommit.append([this, keep] {
        for (const QString &old : ourFiles())
            if (!keep.contains(old))
                QFile::remove(folder() + QLatin1Char('/') + old);
        removeEmptySubfolders();
    });
}

QStringList FolderActionFormat::remove(QStringList &failures) const
{
    QStringList removed;
    for (const QString &old : ourFiles()) {
        const QString path = folder() + QLatin1Char('/') + old;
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
    const QStringList ours = ourFiles();
    if (ours.isEmpty())
        return ActionsState::notRegistered;
    const QList<FmFile> files = render(actions, extension);
    if (files.size() != ours.size())
        return ActionsState::stale;
    for (const FmFile &file : files) {
        const QString path = folder() + QLatin1Char('/') + file.relativePath;
        if (!ours.contains(file.relativePath) || FileSystem::readAll(path) != file.bytes ||
            (fmMode(path) & 0111) != (file.mode & 0111))
            return ActionsState::stale;
    }
    return ActionsState::registered;
}
