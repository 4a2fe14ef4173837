#pragma once

#include "platform/AXFacts.h"
#include "platform/AXObserverSet.h"
#include "platform/Desktop.h"
#include "platform/x11/X11Applications.h"
#include "platform/x11/X11WindowList.h"

#include <QElapsedTimer>
#include <QHash>
#include <QMargins>
#include <QRect>
#include <QSet>
#include <QString>

#include <map>
#include <memory>
#include <optional>
#include <vector>

class ProcFsTable;
class QSocketNotifier;
class X11DesktopEntries;
class XcbConnection;

// The desktop of an X11 session, read from the window manager's published state (EWMH and
// ICCCM) over a connection of our own. The connection's descriptor wakes the Qt event loop when
// the server has something to say; nothing polls. What the window manager publishes is read again
// only after an event said it changed.
//
// Window numbers are the X ids of the client windows; frames are outer frames (the window
// manager's decorations included) in root coordinates, y down. Applications are the processes
// that own a managed standard window, and this program; an application stays listed until its
// process ends (its pidfd says so), also after it has closed its last window.
//
// Quitting an application asks each of its windows that takes WM_DELETE_WINDOW to close, so the
// application can ask about unsaved work; only one without such a window gets SIGTERM.
//
// Every action first checks that the window is still there, still owned by the process the
// caller's element was made for, and that this process is still the one that was seen (its start
// time). Properties a client sets are read bounded: titles, classes, icons and lists.
//
// The typed window calls of Desktop are answered from the cached state; the element tree, for
// callers that still read attributes by name, is made of the same answers (AXFacts.h).
//
// In parts: the connection, its events and the cached state (X11Desktop.cpp), taking in the state
// the window list read (X11DesktopState.cpp), applications (X11DesktopApps.cpp), windows and what is done to them
// (X11DesktopActions.cpp), and window pictures (X11DesktopCapture.cpp).
class X11Desktop final : public Desktop
{
    Q_OBJECT

public:
    using Window = X11WindowList::Window;
    static constexpr int titleLimit = X11WindowList::titleLimit;
    static constexpr int iconLimit = 256;

    // Opens the session's desktop: nullptr, with the reason in *why, when no display can be
    // opened or its window manager does not announce itself as EWMH asks.
    static std::unique_ptr<X11Desktop> open(QString *why = nullptr, const QByteArray &display = {});
    ~X11Desktop() override;

    // The windows as last read, front to back (read again when something changed).
    QList<Window> windows() const;
    std::optional<Window> windowInfo(quint32 id) const;
    quint32 activeWindow() const;
    QString windowManagerName() const { return m_wmName; }
    // The listed application's name, else the window class of the process's windows.
    QString applicationName(qint32 pid) const;
    // The element of a client window; null when there is no such window.
    AXElement elementOfWindow(quint32 id);
    // A picture of the window with its frame, scaled by the server to at most `size` when given;
    // null when it cannot be taken (minimised, gone).
    QImage grabWindow(quint32 id, QSize size = {}) const;
    // Reads the connection until the condition holds or the time is up.
    bool waitFor(const std::function<bool()> &done, int timeoutMs);
    // The next read asks the server again (for measurements).
    void invalidate() { m_dirty = true; }
    // How many times the state was read from the server.
    int stateReads() const { return m_list->readCount(); }
    bool connectionFailed() const { return m_failed; }

    // --- Desktop ---
    QList<RunningApplication> runningApplications() const override;
    std::optional<qint32> frontmostApplicationPid() const override;
    qint32 ownPid() const override;
    bool activateApplication(qint32 pid, unsigned options) override;
    bool hideApplication(qint32 pid) override;
    bool unhideApplication(qint32 pid) override;
    bool terminateApplication(qint32 pid) override;
    std::optional<QString> applicationPath(const QString &bundleID) const override;
    QImage iconForFile(const QString &path) const override;
    QString displayNameAtPath(const QString &path) const override;
    bool openURL(const QUrl &url) override;
    QList<WindowInfo> windowInfos(quint32 options) const override;
    QVariant windowList(quint32 options, quint32 relativeToWindow) const override;
    std::optional<QList<AXElement>> applicationWindows(qint32 pid, float timeout = 0) override;
    std::optional<AXElement> focusedApplicationWindow(qint32 pid, float timeout = 0) override;
    std::optional<AXElement> windowAt(const QPointF &position) override;
    WindowKind windowKind(const AXElement &window) override;
    std::optional<quint32> windowID(const AXElement &window) override;
    bool isWindowMinimised(const AXElement &window) override;
    std::optional<QString> windowTitle(const AXElement &window) override;
    std::optional<QRectF> windowFrame(const AXElement &window) override;
    void setWindowFrame(const AXElement &window, const QRectF &frame) override;
    void setWindowMinimised(const AXElement &window, bool minimised) override;
    void makeMainWindow(const AXElement &window) override;
    void raiseWindow(const AXElement &window) override;
    bool pressClose(const AXElement &window) override;
    void bringApplicationToFront(qint32 pid, float timeout = 0) override;
    AXElement createApplicationElement(qint32 pid) override;
    std::shared_ptr<AXObserver> createObserver(qint32 pid, AXObserver::Callback callback) override;
    AXError copyElementAtPosition(const QPointF &position, AXElement *element) override;
    QList<ScreenInfo> screens() const override;
    std::optional<int> mainScreenIndex() const override;
    QPointF mouseLocation() const override;
    bool preflightScreenCaptureAccess() const override { return true; }
    bool requestScreenCaptureAccess() override { return true; }
    void requestShareableContent(bool excludeDesktopWindows, bool onScreenWindowsOnly,
                                 std::function<void(std::optional<ShareableContent>)> completion) override;
    void captureWindowImage(quint32 windowID, const CaptureConfiguration &configuration,
                            std::function<void(QImage)> completion) override;
    void beep() override;

private:
    class Backend;
    friend class Backend;
    using Atoms = X11WindowList::Atoms;
    using State = X11WindowList::State;

    struct App
    {
        qint32 pid = 0;
        quint64 startMicros = 0;
        quint32 uid = 0;
        RunningApplication info;
        QString desktopFile;
        int pidfd = -1;
        QSocketNotifier *exitNotifier = nullptr;
        quint32 focused = 0; // the window last active, or made main
        bool hidden = false;
        QList<quint32> hiddenWindows; // minimised by hideApplication, restored by unhide
        bool announced = false;
    };

    X11Desktop();
    bool connectTo(const QByteArray &display, QString *why);

    // Reads what the server has sent and sets the flags below; never calls out.
    void pump() const;
    void drainQueued() const;
    void handleEvent(const void *event) const;
    // Reads the state again when an event said it changed.
    void ensureCurrent() const;
    void refresh();
    // Makes the state read the current one, and watches and adopts what is new in it.
    void adopt(State state, bool structural);
    // Tells observers and listeners what changed since they last heard.
    void announce();
    void onReadable();
    void scheduleAnnounce() const;

    const Window *find(quint32 id) const;
    // The window an element of ours names, while it is still there with the same owner; none for
    // an application, a close button or another desktop's element.
    const Window *windowOf(const AXElement &window) const;
    const Window *windowAtPoint(const QPointF &position) const;
    // A listed application, or this program.
    bool knowsApplication(qint32 pid) const;
    AXElement windowElement(const Window &w) const;
    QList<AXElement> windowElementsOf(qint32 pid) const;
    std::optional<AXElement> focusedElementOf(qint32 pid) const;
    // What the element tree answers; none for an application not known.
    std::optional<AXApplicationFacts> applicationFacts(qint32 pid) const;
    AXWindowFacts windowFacts(const Window &window) const;
    bool isOnScreen(const Window &w) const;
    // The windows a window list with `options` shows, in stacking order; empty when the display failed.
    QList<const Window *> listedWindows(quint32 options) const;
    App *app(qint32 pid);
    const App *app(qint32 pid) const;
    // False when the window's owner cannot be made an application.
    bool addApplication(const Window &window);
    void applicationEnded(qint32 pid);
    void fillApplication(App &app, const Window &window, const X11Applications::Found &found) const;
    RunningApplication ownApplication() const;
    QImage windowIcon(quint32 id) const;
    quint32 focusedWindowOf(qint32 pid) const;
    quint32 frameOf(quint32 id) const;
    bool canClose(const Window &w) const;

    bool stillSame(quint32 id, qint32 pid);
    quint32 timestamp();
    bool activateWindow(quint32 id, qint32 pid);
    bool setMinimized(quint32 id, qint32 pid, bool minimized, bool wait);
    bool moveResize(quint32 id, qint32 pid, std::optional<QPoint> position, std::optional<QSize> size);
    bool closeWindow(quint32 id, qint32 pid);
    void makeMain(quint32 id, qint32 pid);

    void notify(qint32 pid, WindowEvent event, quint32 id);

    std::unique_ptr<X11WindowList> m_list;
    XcbConnection *m_x = nullptr; // the list's
    Atoms *m_atoms = nullptr;
    std::unique_ptr<X11DesktopEntries> m_entries;
    std::unique_ptr<ProcFsTable> m_procs;
    std::shared_ptr<Backend> m_backend;
    QSocketNotifier *m_notifier = nullptr;
    quint32 m_ownWindow = 0; // never mapped; its property changes tell the server's time
    QString m_wmName;
    bool m_composite = false;
    quint32 m_rgb24 = 0;  // RENDER's picture formats of 24- and 32-bit windows
    quint32 m_argb32 = 0;
    bool m_convolution = false;
    mutable QSet<quint32> m_popups;           // override-redirect windows seen mapped
    // The last activation asked for.
    struct Activation
    {
        quint32 id = 0;
        QElapsedTimer sent; // since the latest call that asked for it
    };
    Activation m_lastActivation;
    static constexpr int repeatMs = 100;
    // How long the socket is left alone after the first event of a window's coming or going, for
    // the rest of the window manager's burst.
    static constexpr int burstMs = 30;
    // Owners of standard windows that could not be made applications (gone, or not readable):
    // not asked again while their windows are listed.
    QSet<qint32> m_notApplications;
    QSet<quint32> m_watched;                  // clients whose property changes we hear

    mutable State m_state;
    mutable bool m_dirty = true;
    mutable bool m_structural = false;
    mutable bool m_announceQueued = false; // an announcement is on its way (or the burst's end is)
    mutable bool m_burst = false;          // the events just read belong to a window's coming or going
    mutable bool m_failed = false;
    mutable quint32 m_lastTime = 0;
    mutable quint32 m_stampSeen = 0;
    mutable bool m_stampArrived = false;
    mutable int m_configureCount = 0;
    mutable QElapsedTimer m_lastConfigure;
    // The client size last asked of each window, for a moment: a move sent right after a resize
    // must not ask for the size from before it, which the window manager may not have answered yet.
    struct AskedSize
    {
        QSize size;
        QElapsedTimer since;
    };
    QHash<quint32, AskedSize> m_askedClientSize;

    // What listeners last heard.
    QSet<quint32> m_announcedWindows;
    QHash<quint32, qint32> m_announcedOwners;
    // The windows (with their owners) that reads showed since the last announcement, with the
    // first and the last read that showed each: whoever took a window from a read hears of its
    // end even if it ends before its coming was announced, and in the order the reads saw it.
    QHash<std::pair<quint32, qint32>, std::pair<int, int>> m_seen;
    quint32 m_announcedActive = 0;
    std::optional<qint32> m_announcedFrontmost;

    std::map<qint32, App> m_apps;
    AXObserverSet m_observers;
};
