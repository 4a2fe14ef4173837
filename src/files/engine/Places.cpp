#include "files/engine/Places.h"

#include "files/engine/FileUndoRecord.h"
#include "files/engine/PathResolver.h"
#include "files/engine/VolumeStore.h"
#include "platform/FileSystem.h"
#include "platform/GtkBookmarks.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDirs.h"
#include "platform/Workspace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

QString plStandardPath(const QUrl &url)
{
    return QDir::cleanPath(url.toLocalFile());
}

} // namespace

namespace Places {

QList<PlaceInfo> all()
{
    const QString home = FileSystem::homeFolder();
    static const QMap<QString, QString> symbols = {
        {QStringLiteral("Desktop"), QStringLiteral("menubar.dock.rectangle")},
        {QStringLiteral("Documents"), QStringLiteral("doc")},
        {QStringLiteral("Downloads"), QStringLiteral("arrow.down.circle")},
        {QStringLiteral("Pictures"), QStringLiteral("photo")},
        {QStringLiteral("Music"), QStringLiteral("music.note")},
        {QStringLiteral("Videos"), QStringLiteral("film")},
    };
    const QMap<QString, QString> userDirs = UserDirs::current();
    QList<PlaceInfo> places = {{QStringLiteral("Ev"), QStringLiteral("house"), QUrl::fromLocalFile(home)}};
    for (const HomeFolderName &row : homeFolderNames()) {
        if (!symbols.contains(row.dir))
            continue;
        const QString folder = homeFolderPath(row, home, userDirs);
        // The folder settings switch a folder off by naming the home folder itself; a folder that
        // is not there has no row, as in the desktop's file dialogs (a row would lead nowhere).
        if (QDir::cleanPath(folder) == QDir::cleanPath(home) || !QFileInfo(folder).isDir())
            continue;
        places.append({row.title, symbols.value(row.dir), QUrl::fromLocalFile(folder)});
    }
    places.append({applicationsTitle, QStringLiteral("square.grid.2x2"), QUrl::fromLocalFile(applicationsFolder())});
    return places;
}

QString applicationsFolder()
{
    const QString folder = FileSystem::systemPath(QStringLiteral("/Applications"));
    if (QFileInfo(folder).isDir())
        return folder;
    return FileSystem::systemPath(QStringLiteral("/usr/share/applications"));
}

QString symbol(const QUrl &url)
{
    const QString p = plStandardPath(url);
    for (const PlaceInfo &place : all())
        if (plStandardPath(place.url) == p)
            return place.symbol;
    return QStringLiteral("folder");
}

QString displayName(const QUrl &url, const VolumeStore &volumes, const Workspace &workspace)
{
    const QString p = plStandardPath(url);
    const QString h = QDir::cleanPath(FileSystem::homeFolder());
    if (p == h)
        return QStringLiteral("Ev");
    if (p == QLatin1String("/"))
        return volumes.rootVolumeName();
    const QString last = p.section(QLatin1Char('/'), -1);
    if (p.section(QLatin1Char('/'), 0, -2) == h)
        return Breadcrumbs::localizedFolderName(last, h, UserDirs::current());
    if (p == QDir::cleanPath(applicationsFolder()))
        return applicationsTitle;
    const QMap<QString, QString> named = volumes.volumeNamesByPath();
    if (named.contains(p))
        return named.value(p);
    return workspace.displayName(p);
}

} // namespace Places

QuickAccessStore::QuickAccessStore(FilesSettings &settings)
    : m_settings(settings), m_paths(settings.read(FilesPrefs::Settings::quickAccess)),
      m_bookmarked(settings.read(FilesPrefs::Settings::quickAccessBookmarks))
{
}

void QuickAccessStore::pin(const QList<QUrl> &urls, std::optional<int> at)
{
    QStringList paths;
    for (const QUrl &url : urls)
        paths.append(url.toLocalFile());
    update(QuickAccessList::pin(paths, m_paths, at));
}

void QuickAccessStore::unpin(const QString &path)
{
    update(QuickAccessList::unpin(path, m_paths));
}

bool QuickAccessStore::isPinned(const QUrl &url) const
{
    return m_paths.contains(url.toLocalFile());
}

void QuickAccessStore::update(const QStringList &paths)
{
    if (paths == m_paths)
        return;
    // Pinned folders are GTK bookmarks too, so the file dialogs and the other file managers list
    // them as well. An unpinned one leaves them only when the pin put its line there: a bookmark
    // the user made stays.
    QList<QByteArray> added;
    QList<QByteArray> removed;
    for (const QString &path : paths)
        if (!m_paths.contains(path))
            added.append(QFile::encodeName(path));
    for (const QString &path : std::as_const(m_paths))
        if (!paths.contains(path) && m_bookmarked.contains(path))
            removed.append(QFile::encodeName(path));
    if (!added.isEmpty() || !removed.isEmpty()) {
        const GtkBookmarks::Changed changed = GtkBookmarks::change(added, removed);
        QStringList bookmarked = m_bookmarked;
        for (const QByteArray &path : changed.added)
            bookmarked.append(QFile::decodeName(path));
        // A line that is gone already (or that the user gave a label) is not ours to look for again.
        if (!changed.error)
            for (const QByteArray &path : removed)
                bookmarked.removeAll(QFile::decodeName(path));
        bookmarked.removeDuplicates();
        if (bookmarked != m_bookmarked) {
            m_bookmarked = bookmarked;
            m_settings.write(FilesPrefs::Settings::quickAccessBookmarks, m_bookmarked);
        }
    }
    m_paths = paths;
    m_settings.write(FilesPrefs::Settings::quickAccess, paths);
    m_settings.notifications().post(didChangeNotification);
}
