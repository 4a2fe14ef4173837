#pragma once

#include "files/engine/FileSorting.h"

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

// The pinned folders of the sidebar, kept under "files.quickAccess". Main thread.
class QuickAccessStore
{
public:
    static inline const QString key = QStringLiteral("files.quickAccess");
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

inline const QString showHiddenKey = QStringLiteral("files.showHidden");
inline const QString showExtensionsKey = QStringLiteral("files.showExtensions");
inline const QString viewModeKey = QStringLiteral("files.viewMode");
inline const QString previewPaneKey = QStringLiteral("files.previewPane");
inline const QString sortKeyKey = QStringLiteral("files.sortKey");
inline const QString sortAscendingKey = QStringLiteral("files.sortAscending");
inline const QString startFolderKey = QStringLiteral("files.startFolder");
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
