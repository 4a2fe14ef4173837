#pragma once

#include "files/engine/FilesSettings.h"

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
inline const QString applicationsTitle = QStringLiteral("Uygulamalar");
// Ev, the standard home folders that have a symbol and are there, then Uygulamalar.
QList<PlaceInfo> all();
// The folder "Uygulamalar" leads to: the installed applications' desktop entries of the system's
// data folder; an application folder, where one exists, comes first.
QString applicationsFolder();
// Ev, the root's and mounted volumes' names from `volumes`, Uygulamalar, else the system's name.
QString displayName(const QUrl &url, const VolumeStore &volumes, const Workspace &workspace);
QString symbol(const QUrl &url);
} // namespace Places

// The pinned folders of the sidebar, kept in FilesPrefs::Settings::quickAccess. Main thread.
class QuickAccessStore
{
public:
    static inline const QString didChangeNotification = QStringLiteral("TessaranFilesQuickAccessDidChange");

    explicit QuickAccessStore(FilesSettings &settings); // reads them at once

    const QStringList &paths() const { return m_paths; }
    void pin(const QList<QUrl> &urls, std::optional<int> at = std::nullopt);
    void unpin(const QString &path);
    bool isPinned(const QUrl &url) const;
    void update(const QStringList &paths);

private:
    FilesSettings &m_settings;
    QStringList m_paths;
    QStringList m_bookmarked; // FilesPrefs::Settings::quickAccessBookmarks
};
