#pragma once

#include "platform/AXElement.h"
#include "platform/DesktopFacts.h"
#include "platform/WindowHeldStates.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QSet>
#include <QString>
#include <QUrl>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>
#include <set>

// The desktop of other applications: the workspace's running applications and their notices,
// the list of windows, the applications' own windows with what can be done to them, screens and
// the pointer, screen capture and the system application switcher's keys. Two implementations:
// the X11 session's (x11/X11Desktop.h), and the deterministic world in sim/SimDesktop.h that
// tests and demo flags script; without a session the program sees an empty simulated one.
// Everything here is used on the main thread.

enum class ActivationPolicy : int {
    Regular = 0,    // Dock icon and menus
    Accessory = 1,  // menu-bar agents
    Prohibited = 2, // background only
};

struct RunningApplication
{
    qint32 pid = 0;
    std::optional<QString> bundleID;
    std::optional<QString> localizedName;
    ActivationPolicy activationPolicy = ActivationPolicy::Regular;
    bool hidden = false;
    QImage icon; // null when the application has none
    std::optional<QString> bundlePath;
};

// A screen as the application kit lists it: origin at the bottom left of the primary screen,
// y growing upwards.
struct ScreenInfo
{
    QRectF frame;
    QRectF visibleFrame;
    double backingScaleFactor = 2.0;
};

// One window of the screen-capture service's shareable content; frame in points.
struct ShareableWindow
{
    quint32 windowID = 0;
    qint32 pid = 0;
    QRectF frame;
    QString title;
    bool onScreen = true;
};

struct ShareableContent
{
    QList<ShareableWindow> windows;
};

// One window of the window list, front to back; frame in window-list coordinates (top left of
// the primary screen, y down).
struct WindowInfo
{
    quint32 id = 0;
    qint32 pid = 0;
    QRectF frame;
    std::optional<QString> title; // none when the list does not tell
    qint64 layer = 0;             // 0 for ordinary windows; docks, panels and menus float higher
    double alpha = 1.0;
    bool onScreen = false; // on the current desktop, neither minimised nor hidden
};

// What an application's window is to its application.
enum class WindowKind {
    standard, // a document window of its own
    other,    // a dialog, a panel, or a window that does not say
    noAnswer, // the application did not answer in time
};

// The window notices of one application. Watching starts only once the observer is scheduled;
// the callback gets the window the notice is about.
class WindowObserver
{
public:
    using Callback = std::function<void(const AXElement &window, WindowEvent event)>;

    WindowObserver(std::shared_ptr<AXObserver> observer, AXElement application);

    qint32 pid() const;
    // Notices about the application as a whole (created, focusChanged).
    AXError watch(WindowEvent event);
    AXError unwatch(WindowEvent event);
    // Notices about one window (destroyed).
    AXError watch(const AXElement &window, WindowEvent event);
    AXError unwatch(const AXElement &window, WindowEvent event);
    void setScheduled(bool scheduled);
    bool isScheduled() const;

private:
    std::shared_ptr<AXObserver> m_observer;
    AXElement m_application;
};

struct CaptureConfiguration
{
    int width = 0;
    int height = 0;
    bool showsCursor = true;
    bool ignoreShadowsSingleWindow = false;
};

class Desktop : public QObject, public DesktopFacts
{
    Q_OBJECT

public:
    using QObject::QObject;

    // The desktop the program works on; replaceable (not owned), nullptr restores the default.
    static Desktop &shared();
    static void setShared(Desktop *desktop);

    // Window-server list options.
    static constexpr quint32 listOptionOnScreenOnly = 1;
    static constexpr quint32 listOptionExcludeDesktopElements = 16;

    // --- workspace ---
    virtual QList<RunningApplication> runningApplications() const = 0;
    std::optional<RunningApplication> runningApplication(qint32 pid) const;
    std::optional<qint32> runningApplicationAt(const QString &bundlePath) const override;
    virtual std::optional<qint32> frontmostApplicationPid() const = 0;
    virtual qint32 ownPid() const = 0;
    // The ordinary requests; each returns whether the application took it.
    virtual bool activateApplication(qint32 pid, unsigned options) = 0;
    virtual bool hideApplication(qint32 pid) = 0;
    virtual bool unhideApplication(qint32 pid) = 0;
    virtual bool terminateApplication(qint32 pid) = 0;
    // Where the application with this bundle identifier is installed.
    virtual std::optional<QString> applicationPath(const QString &bundleID) const = 0;
    virtual QImage iconForFile(const QString &path) const = 0;
    // The installed icon theme's generic application icon; a drawn one only without the theme.
    QImage genericApplicationIcon() const;
    // The file manager's name for a path, as the user's settings show it.
    virtual QString displayNameAtPath(const QString &path) const = 0;
    virtual bool openURL(const QUrl &url) = 0;

    // --- window list ---
    // Front to back; a record that does not read as a window is left out.
    virtual QList<WindowInfo> windowInfos(quint32 options) const;
    // The records underneath: loosely typed (QVariantMap with the window-server keys, front to
    // back), or anything else when the call fails, as the simulated world scripts them. Only the
    // default windowInfos() reads them; the X11 desktop lists its own state directly.
    virtual QVariant windowList(quint32 options, quint32 relativeToWindow) const = 0;

    // --- the applications' windows ---
    // A window is an element of its application; `timeout` is how long a request may wait for the
    // application, in seconds (0 for the system's default). By default these calls read and
    // write the element tree below, each name and value decoded here once; the X11 desktop
    // answers them from its own state, and an element of another desktop names no window there.
    // The application's windows; none when it does not answer with a list of windows.
    virtual std::optional<QList<AXElement>> applicationWindows(qint32 pid, float timeout = 0);
    // The window that has the application's focus; none when it has none or does not answer.
    virtual std::optional<AXElement> focusedApplicationWindow(qint32 pid, float timeout = 0);
    // The window under a position in accessibility coordinates (top left of the primary screen,
    // y down). Under a part of a window, the window that part belongs to, unless this program's.
    virtual std::optional<AXElement> windowAt(const QPointF &position);
    virtual WindowKind windowKind(const AXElement &window);
    // The window-list number of a window; none without one.
    virtual std::optional<quint32> windowID(const AXElement &window);
    // False too when it cannot be read.
    virtual bool isWindowMinimised(const AXElement &window);
    virtual std::optional<QString> windowTitle(const AXElement &window);
    // In accessibility coordinates; none when it cannot be read.
    virtual std::optional<QRectF> windowFrame(const AXElement &window);
    // Requests are fire-and-forget: an application may adjust or refuse them. The size goes first,
    // so that the move is not clamped by the old size.
    virtual void setWindowFrame(const AXElement &window, const QRectF &frame);
    virtual void setWindowMinimised(const AXElement &window, bool minimised);
    // Shows a minimised window again and waits until it is back in the frame it keeps (a window
    // manager may play it back from its icon first).
    virtual void bringBackWindow(const AXElement &window);
    // The states the window manager holds the window in that give it a frame of their own; none
    // when they cannot be read. The element tree has none: a window there is only its frame.
    virtual WindowHeldStates windowHeldStates(const AXElement &window);
    // Asks for exactly these states and waits until the window manager has applied them; false
    // when it does not offer them or did not apply them.
    virtual bool setWindowHeldStates(const AXElement &window, const WindowHeldStates &states);
    // Takes the window out of every such state and gives those it was in, a state the window
    // manager kept under another too (openbox keeps a maximized state under full screen and gives
    // it back when the full screen ends): asked for again, they put the window back as it was.
    virtual WindowHeldStates releaseWindowHeldStates(const AXElement &window);
    // The application's main window, the one its activation brings forward.
    virtual void makeMainWindow(const AXElement &window);
    virtual void raiseWindow(const AXElement &window);
    // Presses the window's close button; true when the press went through.
    virtual bool pressClose(const AXElement &window);
    // Asks the application to come to the front.
    virtual void bringApplicationToFront(qint32 pid, float timeout = 0);
    // nullptr when the observer cannot be created.
    virtual std::shared_ptr<WindowObserver> observeWindows(qint32 pid, WindowObserver::Callback callback,
                                                           float timeout = 0);

    // --- the element tree, under the calls above ---
    virtual AXElement createApplicationElement(qint32 pid) = 0;
    // nullptr when the observer cannot be created.
    virtual std::shared_ptr<AXObserver> createObserver(qint32 pid, AXObserver::Callback callback) = 0;
    // The system-wide element at a position in accessibility coordinates (top left of the
    // primary screen, y down): the frontmost window there, or a part of it.
    virtual AXError copyElementAtPosition(const QPointF &position, AXElement *element);

    // --- screens and pointer ---
    virtual QList<ScreenInfo> screens() const = 0;
    // Index of the screen holding the key window, none without screens.
    virtual std::optional<int> mainScreenIndex() const = 0;
    virtual QPointF mouseLocation() const = 0;

    // --- system tray ---
    // The processes with an icon docked in the screen's system tray; none where the desktop has
    // no such tray or it cannot be read.
    virtual QSet<qint32> trayIconOwners() const { return {}; }

    // --- screen capture ---
    bool preflightScreenCaptureAccess() const override = 0;
    virtual bool requestScreenCaptureAccess() = 0;
    // Completions may come on any thread and at any later time; none on failure.
    virtual void requestShareableContent(bool excludeDesktopWindows, bool onScreenWindowsOnly,
                                         std::function<void(std::optional<ShareableContent>)> completion) = 0;
    // A still image of one window, desktop independent; a null image on failure.
    virtual void captureWindowImage(quint32 windowID, const CaptureConfiguration &configuration,
                                    std::function<void(QImage)> completion) = 0;

    // --- system keys and sounds ---
    // Symbolic hot keys 1 and 2 are the system application switcher's Command-Tab keys. Only
    // remembered: no Linux session has a system switcher of its own to stand aside.
    virtual void setSymbolicHotKeyEnabled(int hotKey, bool enabled);
    bool isSymbolicHotKeyEnabled(int hotKey) const;
    virtual void beep() = 0;

Q_SIGNALS:
    void applicationLaunched(const RunningApplication &app);
    void applicationActivated(const RunningApplication &app);
    void applicationTerminated(const RunningApplication &app);

private:
    std::set<int> m_disabledSymbolicHotKeys;
};

Q_DECLARE_METATYPE(RunningApplication)

// The application kit's mouse-in-rect test for unflipped coordinates: the left and bottom edges
// belong to the rectangle, the right edge does not, the top edge does.
bool mouseInRect(const QPointF &point, const QRectF &rect);
