#pragma once

#include "files/engine/FileSorting.h"
#include "platform/SettingKey.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

class VolumeStore;
class Workspace;

struct PlaceInfo
{
    QString title;
    QString symbol; // symbol name (see ui/Symbols)
    QUrl url;

    bool operator==(const PlaceInfo &) const = default;
};

namespace Places {
// Ev, the standard home folders that have a symbol, then Uygulamalar.
QList<PlaceInfo> all();
// Ev, the root's and mounted volumes' names from `volumes`, else the system's name.
QString displayName(const QUrl &url, const VolumeStore &volumes, const Workspace &workspace);
QString symbol(const QUrl &url);
} // namespace Places

// The pinned folders of the sidebar, kept in FilesPrefs::Settings::quickAccess. Main thread.
class QuickAccessStore
{
public:
    static inline const QString didChangeNotification = QStringLiteral("TessaranFilesQuickAccessDidChange");

    QuickAccessStore(); // reads the standard defaults

    const QStringList &paths() const { return m_paths; }
    void pin(const QList<QUrl> &urls, std::optional<int> at = std::nullopt);
    void unpin(const QString &path);
    bool isPinned(const QUrl &url) const;
    void update(const QStringList &paths);

private:
    QStringList m_paths;
};

enum class FilesViewMode
{
    details,
    icons
};

// The file manager's preferences, each a key of the standard defaults, read on every access.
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

bool showHidden();
void setShowHidden(bool value); // posts didChangeNotification
bool showExtensions();
void setShowExtensions(bool value); // posts didChangeNotification
FilesViewMode viewMode();
void setViewMode(FilesViewMode mode);
bool previewPane();
void setPreviewPane(bool value);
FileSortKey sortKey();
void setSortKey(FileSortKey key);
bool sortAscending();
void setSortAscending(bool value);
QString startFolder();
void setStartFolder(const QString &text);
QUrl startURL();

QString viewModeRawValue(FilesViewMode mode);

} // namespace FilesPrefs
