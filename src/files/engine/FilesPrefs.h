#pragma once

#include "files/engine/FileSorting.h"
#include "platform/SettingKey.h"

#include <QString>

enum class FilesViewMode
{
    details,
    icons
};

// The file manager's settings: one row each, read and written through a FilesSettings.
namespace FilesPrefs {

FilesViewMode viewModeFromStored(const QVariant &stored, const FilesViewMode &fallback);
QVariant viewModeToStored(const FilesViewMode &mode);
FileSortKey sortKeyFromStored(const QVariant &stored, const FileSortKey &fallback);
QVariant sortKeyToStored(const FileSortKey &key);

// One row per preference: its key, its value when absent and the one reading of what is stored.
// The settings page binds its controls through the same rows.
namespace Settings {
inline const SettingKey<bool> showHidden{QStringLiteral("files.showHidden"), false, &SettingParse::platformBool};
inline const SettingKey<bool> showExtensions{QStringLiteral("files.showExtensions"), true,
                                             &SettingParse::strictBool};
inline const SettingKey<FilesViewMode> viewMode{QStringLiteral("files.viewMode"), FilesViewMode::details,
                                                &viewModeFromStored, &viewModeToStored};
inline const SettingKey<bool> previewPane{QStringLiteral("files.previewPane"), false, &SettingParse::platformBool};
inline const SettingKey<FileSortKey> sortKey{QStringLiteral("files.sortKey"), FileSortKey::name, &sortKeyFromStored,
                                             &sortKeyToStored};
inline const SettingKey<bool> sortAscending{QStringLiteral("files.sortAscending"), true, &SettingParse::strictBool};
inline const SettingKey<QString> startFolder{QStringLiteral("files.startFolder"), QStringLiteral("home"),
                                             &SettingParse::text};
inline const SettingKey<QStringList> quickAccess{QStringLiteral("files.quickAccess"), {}, &SettingParse::textList};
// The pinned folders whose GTK bookmark line the pin wrote: unpinning takes out only those.
inline const SettingKey<QStringList> quickAccessBookmarks{QStringLiteral("files.quickAccessBookmarks"), {},
                                                         &SettingParse::textList};
// Where the windows were and how their columns and panes were laid out, as Qt saves them.
inline const SettingKey<QByteArray> windowFrame{QStringLiteral("TessaranFilesWindow"), {}, &SettingParse::bytes};
inline const SettingKey<QByteArray> splitState{QStringLiteral("TessaranFilesSplit"), {}, &SettingParse::bytes};
inline const SettingKey<QByteArray> columnsState{QStringLiteral("TessaranFilesColumns"), {}, &SettingParse::bytes};
inline const SettingKey<QByteArray> transferFrame{QStringLiteral("TessaranFilesTransfer"), {}, &SettingParse::bytes};
} // namespace Settings

inline const QString &showHiddenKey = Settings::showHidden.name();
inline const QString &showExtensionsKey = Settings::showExtensions.name();
inline const QString &viewModeKey = Settings::viewMode.name();
inline const QString &previewPaneKey = Settings::previewPane.name();
inline const QString &sortKeyKey = Settings::sortKey.name();
inline const QString &sortAscendingKey = Settings::sortAscending.name();
inline const QString &startFolderKey = Settings::startFolder.name();
inline const QString didChangeNotification = QStringLiteral("TessaranFilesPrefsDidChange");

QString viewModeRawValue(FilesViewMode mode);

} // namespace FilesPrefs
