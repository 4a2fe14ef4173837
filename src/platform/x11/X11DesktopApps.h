#pragma once

#include "platform/Desktop.h"
#include "platform/x11/X11WindowList.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <map>
#include <memory>
#include <optional>

class ProcFsTable;
class X11DesktopEntries;
class X11DesktopState;
struct xcb_get_property_cookie_t;

namespace X11Applications {
struct Found;
}

// The applications of an X11 session: the processes that own a managed standard window, with
// their desktop entries and icons, and this program. An application stays listed until its
// process ends (its pidfd says so), also after it has closed its last window.
class X11DesktopApps final : public QObject
{
    Q_OBJECT

public:
    using Window = X11WindowList::Window;
    static constexpr int iconLimit = 256;
    // What the first request for a window's icons reads, in 32-bit units: a 64-pixel icon whole.
    static constexpr uint32_t iconFirstLongs = 2 + 64 * 64;

    struct App
    {
        qint32 pid = 0;
        quint64 startMicros = 0;
        quint32 uid = 0;
        RunningApplication info;
        QString desktopFile;
        int pidfd = -1;
        quint32 focused = 0; // the window last active, or made main
        bool hidden = false;
        QList<quint32> hiddenWindows; // minimised by hideApplication, restored by unhide
        bool announced = false;
        // The icon its desktop entry names, as the themes gave it (null when not found), once
        // looked up: the next application with the same icon name takes it from here.
        std::optional<QImage> entryIcon;
        QString entryIconName;
        // The window's own icons, asked for and taken in when first wanted (or with the next
        // reading of the state): waiting for them at the application's coming was a wake-up more.
        std::optional<xcb_get_property_cookie_t> iconsAsked;
        quint32 iconsWindow = 0;
    };

    explicit X11DesktopApps(X11DesktopState &state);
    ~X11DesktopApps() override;

    // A listed application (not this program).
    App *app(qint32 pid);
    const App *app(qint32 pid) const;
    // A listed application, or this program.
    bool knows(qint32 pid) const;
    ProcFsTable &processes() const { return *m_procs; }

    // Takes in the state just read: the owners of its standard windows become applications, and
    // a change of the active window makes it its application's main one.
    void adopt(quint32 previousActive);
    // The applications listed since the last call, now counted as told of.
    QList<qint32> takeLaunched();

    static qint32 ownPid();
    static RunningApplication ownApplication();
    // This program first, then the listed applications.
    QList<RunningApplication> running() const;
    // The listed application's name, else the window class of the process's windows.
    QString name(qint32 pid) const;
    // The owner of the active window, when it is an application or this program.
    std::optional<qint32> frontmostPid() const;
    // The same in the state as last taken in (what an announcement tells of).
    std::optional<qint32> frontmostPidAsRead() const;
    // The application's main window: the active one when it is its own, else the one last made
    // main, else its front standard window (a minimised one last); 0 when it has none.
    quint32 focusedWindowOf(qint32 pid) const;

    std::optional<QString> applicationPath(const QString &bundleID) const;
    // The icon of the entry or the listed application at the path; null when none is known.
    QImage iconForFile(const QString &path) const;
    QString displayNameAtPath(const QString &path) const;
    // How many times an entry's icon was looked up in the icon themes.
    int entryIconLookups() const { return m_entryIconLookups; }

Q_SIGNALS:
    // A told-of application's process ended.
    void terminated(const RunningApplication &application);

private:
    // False when the window's owner cannot be made an application.
    bool add(const Window &window);
    void ended(qint32 pid);
    // `icons` answers askIcons for the window; its answer is taken or dropped.
    void fill(App &app, const Window &window, const X11Applications::Found &found,
              xcb_get_property_cookie_t icons);
    QImage entryIcon(const App &app, const QString &iconName);
    // Takes in the window icons asked for; the answers are there by then, or soon.
    void takeIcons() const;
    xcb_get_property_cookie_t askIcons(quint32 id) const;
    QImage windowIcon(quint32 id, xcb_get_property_cookie_t asked) const;

    X11DesktopState &m_state;
    std::unique_ptr<X11DesktopEntries> m_entries;
    std::unique_ptr<ProcFsTable> m_procs;
    // Mutable for the icons taken in as they are first wanted.
    mutable std::map<qint32, App> m_apps;
    // Owners of standard windows that could not be made applications (gone, or not readable):
    // not asked again while their windows are listed.
    QSet<qint32> m_notApplications;
    int m_entryIconLookups = 0;
};
