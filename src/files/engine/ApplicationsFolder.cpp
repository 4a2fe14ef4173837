#include "files/engine/ApplicationsFolder.h"

#include <QDir>
#include <QDirIterator>

namespace {

bool afIsEntryName(const QString &name)
{
    return name.endsWith(QLatin1String(".desktop"));
}

} // namespace

ApplicationsFolder::ApplicationsFolder(XdgDirs dirs) : m_dirs(std::move(dirs))
{
}

bool ApplicationsFolder::contains(const QString &folder) const
{
    const QString clean = QDir::cleanPath(folder);
    for (const QString &applications : m_dirs.applicationFolders()) {
        const QString root = QDir::cleanPath(applications);
        if (clean == root || clean.startsWith(root + QLatin1Char('/')))
            return true;
    }
    return false;
}

// Whether the menu lists a program whose entry lies in `folder` or below it (a few levels down:
// the menu's subfolders are shallow).
bool ApplicationsFolder::listsAnyIn(const QString &folder, int depth) const
{
    QDirIterator entries(folder, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    while (entries.hasNext()) {
        entries.next();
        const QFileInfo info = entries.fileInfo();
        if (info.isDir() && !info.isSymLink()) {
            if (depth > 0 && listsAnyIn(info.filePath(), depth - 1))
                return true;
        } else if (afIsEntryName(info.fileName())) {
            const std::optional<DesktopEntry> entry = DesktopEntry::load(info.filePath());
            if (entry && entry->shownInMenu(m_dirs.desktops) && !entry->name.isEmpty())
                return true;
        }
    }
    return false;
}

bool ApplicationsFolder::showPrograms(QList<FileItemPtr> &items) const
{
    bool named = false;
    for (const FileItemPtr &item : items) {
        if (item->isDirectory) {
            item->isHidden = item->isHidden || !listsAnyIn(item->path(), 3);
            continue;
        }
        const std::optional<DesktopEntry> entry =
            item->isAlias || !afIsEntryName(item->name) ? std::nullopt : DesktopEntry::load(item->path());
        if (!entry || !entry->shownInMenu(m_dirs.desktops) || entry->name.isEmpty()) {
            item->isHidden = true;
            continue;
        }
        item->launcher = QExplicitlySharedDataPointer<const FileItem::Launcher>(new FileItem::Launcher(entry->name));
        item->kind = QStringLiteral("Uygulama");
        named = true;
    }
    return named;
}
