#pragma once

#include "platform/AXFacts.h"
#include "platform/AXObserverSet.h"
#include "platform/Desktop.h"
#include "platform/x11/X11DesktopApps.h"
#include "platform/x11/X11WindowList.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <memory>
#include <optional>

class X11DesktopActions;
class X11DesktopCapture;
class X11DesktopState;
class X11WindowChanges;

// The desktop of an X11 session, as the Desktop interface asks for it: the window manager's state
// as last read (X11DesktopState), the applications that own its windows (X11DesktopApps), what is
// done to them (X11DesktopActions), their pictures (X11DesktopCapture) and what listeners last
// heard of the windows (X11WindowChanges). What is left here is telling observers and listeners
// what changed, and the element tree.
//
// Window numbers are the X ids of the client windows; frames are outer frames (the window
// manager's decorations included) in root coordinates, y down.
//
// The typed window calls of Desktop are answered from the cached state; the element tree, for
// callers that still read attributes by name, is made of the same answers (AXFacts.h). The element
// tree's part is in X11DesktopElements.cpp.
class X11Desktop final : public Desktop
{
    Q_OBJECT

public:
    using Window = X11WindowList::Window;
    static constexpr int titleLimit = X11WindowList::titleLimit;
    static constexpr int iconLimit = X11DesktopApps::iconLimit;

    // Opens the session's desktop: nullptr, with the reason in *why, when no display can be
    // opened or its window manager does not announce itself as EWMH asks.
    static std::unique_ptr<X11Desktop> open(QString *why = nullptr, const QByteArray &display = {});
    ~X11Desktop() override;

    // The windows as last read, front to back (read again when something changed).
    QList<Window> windows() const;
    std::optional<Window> windowInfo(quint32 id) const;
    quint32 activeWindow() const;
    QString windowManagerName() const;
    // The listed application's name, else the window class of the process's windows.
    QString applicationName(qint32 pid) const;
    // The element of a client window; null when there is no such window.
    AXElement elementOfWindow(quint32 id);
    // A picture of the window with its frame, scaled by the server to at most `size` when given;
    // null when it cannot be taken (minimised, gone).
    QImage grabWindow(quint32 id, QSize size = {}) const;
    // Whether the window is drawn off screen for our images now (for inspection).
    bool drawsOffScreen(quint32 window) const;
    // Reads the connection until the condition holds or the time is up.
    bool waitFor(const std::function<bool()> &done, int timeoutMs);
    // The next read asks the server again (for measurements).
    void invalidate();
    // How many times the state was read from the server, a window asked for its properties, the
    // listeners told what changed, and an application's icon looked up in the icon themes.
    int stateReads() const;
    // Of those, the reads made on this object's thread (someone asked before the reader thread's
    // update came), and the updates the reader thread handed over.
    int ownThreadReads() const;
    int readerUpdates() const;
    int propertyReads() const;
    int placeReads() const;
    int announcements() const { return m_announcements; }
    int entryIconLookups() const;
    bool connectionFailed() const;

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
    void bringBackWindow(const AXElement &window) override;
    WindowHeldStates windowHeldStates(const AXElement &window) override;
    bool setWindowHeldStates(const AXElement &window, const WindowHeldStates &states) override;
    WindowHeldStates releaseWindowHeldStates(const AXElement &window) override;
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
    // The icons docked in the screen's tray (X11TrayIcons).
    QSet<qint32> trayIconOwners() const override;
    bool preflightScreenCaptureAccess() const override { return true; }
    bool requestScreenCaptureAccess() override { return true; }
    void requestShareableContent(bool excludeDesktopWindows, bool onScreenWindowsOnly,
                                 std::function<void(std::optional<ShareableContent>)> completion) override;
    void captureWindowImage(quint32 windowID, const CaptureConfiguration &configuration,
                            std::function<void(QImage)> completion) override;
    // Without a compositing manager the windows' frames are drawn off screen while held.
    std::shared_ptr<void> holdWindowImages(const QList<quint32> &windows) override;
    void beep() override;

Q_SIGNALS:
    // Another window manager took over, or the one running restarted or read its configuration
    // again: the keys it holds may be others now.
    void windowManagerChanged();

private:
    class Backend;
    friend class Backend;
    using State = X11WindowList::State;

    X11Desktop();
    bool connectTo(const QByteArray &display, QString *why);

    // Tells observers and listeners what changed since they last heard.
    void announce();
    void notify(qint32 pid, WindowEvent event, quint32 id);

    const Window *find(quint32 id) const;
    // The window an element of ours names, while it is still there with the same owner; none for
    // an application, a close button or another desktop's element.
    const Window *windowOf(const AXElement &window) const;
    const Window *windowAtPoint(const QPointF &position) const;
    AXElement windowElement(const Window &w) const;
    QList<AXElement> windowElementsOf(qint32 pid) const;
    std::optional<AXElement> focusedElementOf(qint32 pid) const;
    // What the element tree answers; none for an application not known.
    std::optional<AXApplicationFacts> applicationFacts(qint32 pid) const;
    AXWindowFacts windowFacts(const Window &window) const;
    bool isOnScreen(const Window &w) const;
    // The windows a window list with `options` shows, in stacking order; empty when the display failed.
    QList<const Window *> listedWindows(quint32 options) const;

    std::unique_ptr<X11DesktopState> m_state;
    std::unique_ptr<X11DesktopApps> m_apps;
    std::unique_ptr<X11DesktopActions> m_actions;
    std::unique_ptr<X11DesktopCapture> m_capture;
    std::shared_ptr<Backend> m_backend;
    int m_announcements = 0;

    // What listeners last heard of the windows.
    std::unique_ptr<X11WindowChanges> m_changes;

    AXObserverSet m_observers;
};
