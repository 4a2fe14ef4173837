#pragma once

#include "platform/AXObserverSet.h"
#include "platform/Desktop.h"

#include <QColor>
#include <QStringList>

#include <map>
#include <vector>

// A deterministic desktop in memory. Tests and demo flags add applications, windows, screens and
// the pointer, then watch what the program asks of it (the action log, counters).
//
// Windows live in one front-to-back list. Each has a window-server side (the raw record of the
// window list) and an accessibility side (an element in its application's "AXWindows"); either can
// be left out, and raw or malformed window-server records can be added on their own.
//
// Applications may be slow to answer accessibility requests (`responseDelay`): a request waits
// that long, or fails with CannotComplete after the element's messaging time-out when the delay is
// longer. No real time passes; the waits add up in blockedSeconds().
class SimDesktop final : public Desktop
{
    Q_OBJECT

public:
    // The system-wide default messaging time-out.
    static constexpr double defaultMessagingTimeout = 6.0;

    struct App
    {
        qint32 pid = 0;
        std::optional<QString> bundleID;
        std::optional<QString> name;
        ActivationPolicy policy = ActivationPolicy::Regular;
        bool hidden = false;
        QImage icon;
        std::optional<QString> bundlePath;
        double responseDelay = 0;      // seconds per accessibility request; > the time-out fails
        bool refusesTermination = false;
        bool observerCreationFails = false;
        // "AXWindows" answered with this instead of the list (any value; invalid: the list).
        QVariant windowsAnswer;
        AXError windowsError = AXError::Success; // "AXWindows" fails with this when not Success
    };

    struct Window
    {
        quint32 number = 0;     // window-server number; 0 when it has none
        qint32 pid = 0;
        QRectF frame;           // window-server coordinates: top left of the primary screen, y down
        QString title;
        std::optional<QString> serverName; // kCGWindowName; the title when not set
        QString subrole = AXRole::standardWindow;
        bool minimized = false;
        int space = 1;          // desktop (Space) the window lives on
        double alpha = 1.0;
        int layer = 0;
        bool inAccessibility = true;  // listed in the application's "AXWindows"
        bool inWindowServer = true;   // listed by the window server
        bool numberKnownToAccessibility = true;
        bool hasCloseButton = true;
        bool closeFails = false;
        bool main = false;
        std::optional<QRectF> accessibilityFrame; // "AXPosition"/"AXSize" when they differ
        // Keys replaced in the window-server record; an invalid QVariant removes the key.
        QVariantMap serverOverrides;
        // Accessibility attributes replaced; an invalid QVariant makes the read fail.
        QVariantMap accessibilityOverrides;
        QColor color;           // what captures paint; derived from the pid when invalid
        // Accessibility reads of these attributes fail with the error given.
        QMap<QString, AXError> accessibilityErrors;
        // "AXSize" writes are clamped to these; "AXPosition" writes are ignored when fixed.
        std::optional<QSizeF> minimumSize;
        std::optional<QSizeF> maximumSize;
        bool fixedPosition = false;
    };

    explicit SimDesktop(QObject *parent = nullptr);
    ~SimDesktop() override;

    // --- scripting the world ---
    void setOwnPid(qint32 pid) { m_ownPid = pid; }
    void addApp(const App &app);           // quietly, as if running before the program started
    void launchApp(const App &app);        // adds and sends the launch notice
    void activateApp(qint32 pid);          // frontmost, activation notice
    void quitApp(qint32 pid);              // removes it with its windows, termination notice
    App *app(qint32 pid);
    void setFrontmost(std::optional<qint32> pid) { m_frontmost = pid; }
    void addInstalledApp(const QString &bundleID, const QString &path, const QImage &icon = {});

    // Adds a window behind all others; returns its handle.
    quint64 addWindow(const Window &window);
    // The application opens a window in front: observers hear "AXWindowCreated" on the
    // application element.
    quint64 openWindow(const Window &window);
    // The window closes: it goes away and observers registered on it hear "AXUIElementDestroyed".
    void closeWindow(quint64 handle);
    AXElement elementOfWindow(quint64 handle) { return windowElement(handle); }
    // A window-server record of any shape (QVariantMap or not), behind all others.
    void addRawWindowRecord(const QVariant &record);
    // Replaces the whole window-server answer (a null QVariant for a failed call); nullopt ends it.
    void setRawWindowList(std::optional<QVariant> answer) { m_rawList = std::move(answer); }
    Window *window(quint64 handle);
    std::optional<quint64> handleOfNumber(quint32 number) const;
    void removeWindow(quint64 handle);
    // Window numbers front to back (windows with a number only).
    QList<quint32> windowOrder() const;
    // Moves keyboard focus to a window: its application's focused window changes and observers
    // of "AXFocusedWindowChanged" hear of it.
    void focusWindow(quint64 handle);
    std::optional<quint64> focusedWindow(qint32 pid) const;
    void setCurrentSpace(int space) { m_currentSpace = space; }

    void addScreen(const QRectF &frame, const QRectF &visibleFrame = {}, double scale = 2.0);
    // Screens and pointer taken from the display the program runs on (while no screen was
    // scripted); the default desktop does this.
    void setFollowsSystemScreens(bool follow) { m_followSystemScreens = follow; }
    void clearScreens() { m_screens.clear(); }
    void setMainScreen(std::optional<int> index) { m_mainScreen = index; }
    // The processes with an icon docked in the tray.
    void setTrayIconOwners(const QSet<qint32> &pids) { m_trayIconOwners = pids; }
    void setMouseLocation(const QPointF &point) { m_mouse = point; }

    void setScreenCaptureAllowed(bool allowed) { m_captureAllowed = allowed; }
    void setScreenCapturePermissionExists(bool exists) { m_capturePermission = exists; }
    // When on, content requests and captures wait for completePending*(); otherwise they complete
    // at once.
    void setManualCaptureCompletion(bool manual) { m_manualCapture = manual; }
    int pendingContentRequests() const { return int(m_pendingContent.size()); }
    int pendingCaptures() const { return int(m_pendingCaptures.size()); }
    void completeContentRequest(int index = 0, bool fail = false);
    void completeCapture(int index = 0, bool fail = false);
    QList<quint32> pendingCaptureWindows() const;
    // The windows whose images are held now, once for each hold not let go yet.
    QList<quint32> heldWindowImages() const { return *m_imageHolds; }

    // --- what the program did ---
    QStringList actionLog() const { return m_log; }
    void clearActionLog() { m_log.clear(); }
    double blockedSeconds() const { return m_blocked; }
    int beepCount() const { return m_beeps; }
    int contentRequestCount() const { return m_contentRequests; }
    QList<QPair<quint32, CaptureConfiguration>> captureRequests() const { return m_captureRequests; }
    QList<QUrl> openedURLs() const { return m_openedURLs; }
    int captureAccessRequests() const { return m_captureAccessRequests; }
    int observerCount() const;

    // --- Desktop ---
    QList<RunningApplication> runningApplications() const override;
    std::optional<qint32> frontmostApplicationPid() const override { return m_frontmost; }
    qint32 ownPid() const override { return m_ownPid; }
    bool activateApplication(qint32 pid, unsigned options) override;
    bool hideApplication(qint32 pid) override;
    bool unhideApplication(qint32 pid) override;
    bool terminateApplication(qint32 pid) override;
    std::optional<QString> applicationPath(const QString &bundleID) const override;
    QImage iconForFile(const QString &path) const override;
    QString displayNameAtPath(const QString &path) const override;
    bool openURL(const QUrl &url) override;
    QVariant windowList(quint32 options, quint32 relativeToWindow) const override;
    AXElement createApplicationElement(qint32 pid) override;
    std::shared_ptr<AXObserver> createObserver(qint32 pid, AXObserver::Callback callback) override;
    AXError copyElementAtPosition(const QPointF &position, AXElement *element) override;
    QList<ScreenInfo> screens() const override;
    std::optional<int> mainScreenIndex() const override;
    QPointF mouseLocation() const override;
    QSet<qint32> trayIconOwners() const override { return m_trayIconOwners; }
    bool preflightScreenCaptureAccess() const override { return m_captureAllowed; }
    bool screenCapturePermissionExists() const override { return m_capturePermission; }
    bool requestScreenCaptureAccess() override;
    void requestShareableContent(bool excludeDesktopWindows, bool onScreenWindowsOnly,
                                 std::function<void(std::optional<ShareableContent>)> completion) override;
    void captureWindowImage(quint32 windowID, const CaptureConfiguration &configuration,
                            std::function<void(QImage)> completion) override;
    std::shared_ptr<void> holdWindowImages(const QList<quint32> &windows) override;
    void setSymbolicHotKeyEnabled(int hotKey, bool enabled) override;
    void beep() override { ++m_beeps; }

    // A picture of the window as the capture service would take it.
    QImage drawWindow(quint64 handle, const QSize &size) const;

private:
    class Backend;
    friend class Backend;

    struct Slot
    {
        quint64 handle = 0;
        std::optional<QVariant> raw; // a raw record instead of a window
        Window window;
    };

    static RunningApplication toRunning(const App &app);
    std::vector<Slot>::iterator findSlot(quint64 handle);
    bool isOnScreen(const Window &window) const;
    QRectF accessibilityFrame(const Window &window) const;
    AXElement windowElement(quint64 handle);
    void moveWindowToFront(quint64 handle);
    void log(const QString &line) { m_log.append(line); }

    std::shared_ptr<Backend> m_backend;
    std::vector<App> m_apps;
    std::vector<Slot> m_slots;
    std::map<qint32, quint64> m_focused;
    std::map<QString, std::pair<QString, QImage>> m_installed;
    AXObserverSet m_observers;
    std::optional<QVariant> m_rawList;
    std::optional<qint32> m_frontmost;
    qint32 m_ownPid;
    quint64 m_nextHandle = 1;
    int m_currentSpace = 1;
    QList<ScreenInfo> m_screens;
    std::optional<int> m_mainScreen = 0;
    QPointF m_mouse;
    QSet<qint32> m_trayIconOwners;
    bool m_captureAllowed = true;
    bool m_capturePermission = false; // as on X11
    bool m_followSystemScreens = false;
    bool m_manualCapture = false;
    std::vector<std::function<void(std::optional<ShareableContent>)>> m_pendingContent;
    std::vector<std::tuple<quint32, CaptureConfiguration, std::function<void(QImage)>>> m_pendingCaptures;
    QStringList m_log;
    double m_blocked = 0;
    int m_beeps = 0;
    int m_contentRequests = 0;
    int m_captureAccessRequests = 0;
    QList<QPair<quint32, CaptureConfiguration>> m_captureRequests;
    QList<QUrl> m_openedURLs;
    std::shared_ptr<QList<quint32>> m_imageHolds = std::make_shared<QList<quint32>>();
};
