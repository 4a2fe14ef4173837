#include "files/engine/FilesSettings.h"

#include "files/engine/PathResolver.h"
#include "platform/FileSystem.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDirs.h"

#include <QMap>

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
QString viewModeRawValue(FilesViewMode mode)
{
    return mode == FilesViewMode::icons ? QStringLiteral("icons") : QStringLiteral("details");
}

} // namespace FilesPrefs

using namespace FilesPrefs;

FilesSettings::FilesSettings(Defaults &defaults, NotificationCenter &notifications)
    : m_defaults(defaults), m_notifications(notifications)
{
}

bool FilesSettings::showHidden() const
{
    return read(Settings::showHidden);
}
void FilesSettings::setShowHidden(bool value)
{
    write(Settings::showHidden, value);
    m_notifications.post(didChangeNotification);
}
bool FilesSettings::showExtensions() const
{
    return read(Settings::showExtensions);
}
void FilesSettings::setShowExtensions(bool value)
{
    write(Settings::showExtensions, value);
    m_notifications.post(didChangeNotification);
}
FilesViewMode FilesSettings::viewMode() const
{
    return read(Settings::viewMode);
}
void FilesSettings::setViewMode(FilesViewMode mode)
{
    write(Settings::viewMode, mode);
}
bool FilesSettings::previewPane() const
{
    return read(Settings::previewPane);
}
void FilesSettings::setPreviewPane(bool value)
{
    write(Settings::previewPane, value);
}
FileSortKey FilesSettings::sortKey() const
{
    return read(Settings::sortKey);
}
void FilesSettings::setSortKey(FileSortKey key)
{
    write(Settings::sortKey, key);
}
bool FilesSettings::sortAscending() const
{
    return read(Settings::sortAscending);
}
void FilesSettings::setSortAscending(bool value)
{
    write(Settings::sortAscending, value);
}
QString FilesSettings::startFolder() const
{
    return read(Settings::startFolder);
}
void FilesSettings::setStartFolder(const QString &text)
{
    write(Settings::startFolder, text);
}
QUrl FilesSettings::startURL() const
{
    const QString home = FileSystem::homeFolder();
    const QString text = startFolder();
    if (text == QLatin1String("home"))
        return QUrl::fromLocalFile(home);
    static const QMap<QString, QString> standard = {
        {QStringLiteral("desktop"), QStringLiteral("Desktop")},
        {QStringLiteral("downloads"), QStringLiteral("Downloads")},
        {QStringLiteral("documents"), QStringLiteral("Documents")}};
    if (standard.contains(text))
        for (const HomeFolderName &row : homeFolderNames())
            if (row.dir == standard.value(text))
                return QUrl::fromLocalFile(homeFolderPath(row, home, UserDirs::current()));
    return QUrl::fromLocalFile(text);
}
