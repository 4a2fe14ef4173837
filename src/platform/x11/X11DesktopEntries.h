#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class QImage;

// The installed applications' desktop entries, as far as the X11 desktop needs them: to put a
// name, an icon and an identifier on a running application's windows. Entries are read through
// the bounded reader; the first folder that holds an id wins (the user's own before the system's).
class X11DesktopEntries
{
public:
    struct Entry
    {
        QString id;       // "org.example.Editor" for org.example.Editor.desktop
        QString path;
        QString name;     // the Turkish name when there is one
        QString icon;     // a theme name or an absolute path
        QString executable; // file name of Exec's program
        QString wmClass;  // StartupWMClass
    };

    // The application folders (the XDG data folders', as every desktop entry is looked up) unless
    // given. `listing` is the file that keeps what the entries hold between runs (empty: the
    // suite's cache folder's; "-" for none).
    explicit X11DesktopEntries(QStringList folders = {}, QString listing = {});

    // The entry of a window's application: by StartupWMClass, then by id, then by executable.
    const Entry *match(const QString &className, const QString &instanceName, const QString &executable) const;
    const Entry *byId(const QString &id) const;
    const Entry *byPath(const QString &path) const;

    // One entry's text; nullopt when it is not an application that may be listed.
    static std::optional<Entry> parse(const QByteArray &bytes, const QString &id, const QString &path);
    // The entry's icon, `pixels` square; null when none can be found (X11DesktopEntryIcon.cpp:
    // the entries themselves need no picture library).
    static QImage icon(const QString &icon, int pixels);

    // Desktop entry files opened and read, by every instance of this process.
    static int filesRead();

private:
    void load() const;
    void add(const Entry &entry) const;
    QStringList m_folders;
    QString m_listing;
    mutable bool m_loaded = false;
    mutable std::vector<Entry> m_entries;
    mutable QHash<QString, int> m_byId;         // lower case
    mutable QHash<QString, int> m_byClass;      // lower case
    mutable QHash<QString, int> m_byExecutable;
    mutable QHash<QString, int> m_byPath;
};
