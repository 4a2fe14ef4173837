#pragma once

#include "files/engine/FilesPrefs.h"

#include <QString>
#include <QUrl>
#include <type_traits>

class NotificationCenter;

// The file manager's settings in the domain it was handed, read on every access (the settings
// page and other windows may have changed them since). The changes every open window follows at
// once are announced on the notification center it was handed. Main thread.
class FilesSettings
{
public:
    FilesSettings(Defaults &defaults, NotificationCenter &notifications);

    Defaults &defaults() const { return m_defaults; }
    NotificationCenter &notifications() const { return m_notifications; }

    template <typename T> T read(const SettingKey<T> &setting) const { return setting.read(m_defaults); }
    template <typename T> void write(const SettingKey<T> &setting, const std::type_identity_t<T> &value)
    {
        setting.write(m_defaults, value);
    }
    // Writes only when the value read differs; true when it wrote.
    template <typename T> bool change(const SettingKey<T> &setting, const std::type_identity_t<T> &value)
    {
        return setting.change(m_defaults, value);
    }

    bool showHidden() const;
    void setShowHidden(bool value); // posts FilesPrefs::didChangeNotification
    bool showExtensions() const;
    void setShowExtensions(bool value); // posts FilesPrefs::didChangeNotification
    FilesViewMode viewMode() const;
    void setViewMode(FilesViewMode mode);
    bool previewPane() const;
    void setPreviewPane(bool value);
    FileSortKey sortKey() const;
    void setSortKey(FileSortKey key);
    bool sortAscending() const;
    void setSortAscending(bool value);
    QString startFolder() const;
    void setStartFolder(const QString &text);
    // The start folder as a place: "home", "desktop", "downloads", "documents" or a path.
    QUrl startURL() const;

private:
    Defaults &m_defaults;
    NotificationCenter &m_notifications;
};
