#include "files/engine/Places.h"

#include "files/engine/FileUndoRecord.h"
#include "files/engine/PathResolver.h"
#include "files/engine/VolumeStore.h"
#include "platform/Defaults.h"
#include "platform/FileSystem.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDirs.h"
#include "platform/Workspace.h"

#include <QDir>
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
        {QStringLiteral("Movies"), QStringLiteral("film")},
    };
    const QMap<QString, QString> userDirs = UserDirs::current();
    QList<PlaceInfo> places = {{QStringLiteral("Ev"), QStringLiteral("house"), QUrl::fromLocalFile(home)}};
    for (const HomeFolderName &row : homeFolderNames()) {
        if (!symbols.contains(row.dir))
            continue;
        const QString folder = homeFolderPath(row, home, userDirs);
        // The folder settings switch a folder off by naming the home folder itself.
        if (QDir::cleanPath(folder) == QDir::cleanPath(home))
            continue;
        places.append({row.title, symbols.value(row.dir), QUrl::fromLocalFile(folder)});
    }
    // Listed whether or not the folder exists. Here the installed applications are the desktop
    // entries of the system's data folder; an application folder, where one exists, comes first.
    QString applications = FileSystem::systemPath(QStringLiteral("/Applications"));
    if (!QFileInfo(applications).isDir())
        applications = FileSystem::systemPath(QStringLiteral("/usr/share/applications"));
    places.append({QStringLiteral("Uygulamalar"), QStringLiteral("square.grid.2x2"), QUrl::fromLocalFile(applications)});
    return places;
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
    const QMap<QString, QString> named = volumes.volumeNamesByPath();
    if (named.contains(p))
        return named.value(p);
    return workspace.displayName(p);
}

} // namespace Places

QuickAccessStore::QuickAccessStore()
    : m_paths(FilesPrefs::Settings::quickAccess.read(Defaults::standard()))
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
    m_paths = paths;
    FilesPrefs::Settings::quickAccess.write(Defaults::standard(), paths);
    NotificationCenter::defaultCenter().post(didChangeNotification);
}

namespace FilesPrefs {

FilesViewMode viewModeFromStored(const QVariant &stored, const FilesViewMode &)
{
    return stored.metaType().id() == QMetaType::QString && stored.toString() == QLatin1String("icons")
        ? FilesViewMode::icons
        : FilesViewMode::details;
}
QVariant viewModeToStored(const FilesViewMode &mode)
{
    return viewModeRawValue(mode);
}
FileSortKey sortKeyFromStored(const QVariant &stored, const FileSortKey &fallback)
{
    if (stored.metaType().id() != QMetaType::QString)
        return fallback;
    return FileSortKeys::fromRawValue(stored.toString()).value_or(fallback);
}
QVariant sortKeyToStored(const FileSortKey &key)
{
    return FileSortKeys::rawValue(key);
}

namespace {
template <typename T>
void setAndPost(const SettingKey<T> &setting, const T &value)
{
    setting.write(Defaults::standard(), value);
    NotificationCenter::defaultCenter().post(didChangeNotification);
}
} // namespace

bool showHidden()
{
    return Settings::showHidden.read(Defaults::standard());
}
void setShowHidden(bool value)
{
    setAndPost(Settings::showHidden, value);
}
bool showExtensions()
{
    return Settings::showExtensions.read(Defaults::standard());
}
void setShowExtensions(bool value)
{
    setAndPost(Settings::showExtensions, value);
}
QString viewModeRawValue(FilesViewMode mode)
{
    return mode == FilesViewMode::icons ? QStringLiteral("icons") : QStringLiteral("details");
}
FilesViewMode viewMode()
{
    return Settings::viewMode.read(Defaults::standard());
}
void setViewMode(FilesViewMode mode)
{
    Settings::viewMode.write(Defaults::standard(), mode);
}
bool previewPane()
{
    return Settings::previewPane.read(Defaults::standard());
}
void setPreviewPane(bool value)
{
    Settings::previewPane.write(Defaults::standard(), value);
}
FileSortKey sortKey()
{
    return Settings::sortKey.read(Defaults::standard());
}
void setSortKey(FileSortKey key)
{
    Settings::sortKey.write(Defaults::standard(), key);
}
bool sortAscending()
{
    return Settings::sortAscending.read(Defaults::standard());
}
void setSortAscending(bool value)
{
    Settings::sortAscending.write(Defaults::standard(), value);
}
QString startFolder()
{
    return Settings::startFolder.read(Defaults::standard());
}
void setStartFolder(const QString &text)
{
    Settings::startFolder.write(Defaults::standard(), text);
}
QUrl startURL()
{
    const QString home = FileSystem::homeFolder();
    const QString text = startFolder();
    if (text == QLatin1String("home"))
        return QUrl::fromLocalFile(home);
    static const QMap<QString, QString> standard = {{QStringLiteral("desktop"), QStringLiteral("Desktop")},
                                                    {QStringLiteral("downloads"), QStringLiteral("Downloads")},
                                                    {QStringLiteral("documents"), QStringLiteral("Documents")}};
    if (standard.contains(text))
        for (const HomeFolderName &row : homeFolderNames())
            if (row.dir == standard.value(text))
                return QUrl::fromLocalFile(homeFolderPath(row, home, UserDirs::current()));
    return QUrl::fromLocalFile(text);
}

} // namespace FilesPrefs
