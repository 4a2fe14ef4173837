#pragma once

#include "platform/AXElement.h"
#include "platform/Desktop.h"
#include "quitonclose/RedQuitPolicy.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>
#include <optional>

class Defaults;
class RedQuitService;
class SessionEventStream;

// The watch over one application: its standard windows, and the check after one closed.
class AppWatcher : public std::enable_shared_from_this<AppWatcher>
{
public:
    // None when the application's accessibility observer cannot be made.
    static std::shared_ptr<AppWatcher> create(const RunningApplication &app, RedQuitService *service);
    ~AppWatcher();

    const RunningApplication &app() const { return m_app; }
    const QList<AXElement> &windows() const { return m_windows; }
    bool hasPendingCheck() const { return bool(m_pendingCheck); }

    void handle(const AXElement &element, WindowEvent event);
    // The application's windows; none when they cannot be read (an error, no answer, not a list
    // of windows).
    std::optional<QList<AXElement>> windowList() const;

private:
    friend class RedQuitService;
    AppWatcher(const RunningApplication &app, RedQuitService *service);
    void track(const AXElement &window);
    void cancelPendingCheck();

    RunningApplication m_app;
    QPointer<RedQuitService> m_service;
    std::shared_ptr<bool> m_pendingCheck; // setting it cancels the scheduled check
    std::shared_ptr<WindowObserver> m_observer;
    QList<AXElement> m_windows;
};

// Quits another application once its last standard window was closed (by the close button, or
// also from the keyboard as the user chose), except Finder, this program and the user's
// exceptions. Main thread only.
class RedQuitService : public QObject
{
    Q_OBJECT

public:
    static constexpr double checkDelay = 0.5;

    struct Environment
    {
        std::function<bool()> isTrusted;      // default: Accessibility::isTrusted
        std::optional<bool> dryRun;           // default: "--redquit-dry-run" among the launch flags
        std::function<void(const QByteArray &)> writeError; // default: standard error
    };

    // `events` tells a close by the close button from one by the keyboard; `defaults` keeps the
    // exceptions and the trigger.
    RedQuitService(Desktop &desktop, SessionEventStream &events, Defaults &defaults,
                   QObject *parent = nullptr);
    RedQuitService(Desktop &desktop, SessionEventStream &events, Defaults &defaults, Environment environment,
                   QObject *parent = nullptr);
    ~RedQuitService() override;

    // "--redquit-dry-run" among the launch arguments, read once.
    static bool dryRunFlag();

    bool running() const { return m_running; }
    const std::optional<QString> &lastAction() const { return m_lastAction; }
    const QStringList &exceptions() const { return m_exceptions; }
    void setExceptions(const QStringList &exceptions);
    RedQuitTrigger trigger() const { return m_trigger; }
    void setTrigger(RedQuitTrigger trigger);
    RedQuitPolicy policy() const;

    // Module "redquit" on or off; the service runs only when wanted and trusted.
    void setEnabled(bool enabled);

    const std::map<qint32, std::shared_ptr<AppWatcher>> &watchers() const { return m_watchers; }

Q_SIGNALS:
    void runningChanged(bool running);
    void lastActionChanged();
    void exceptionsChanged();
    void triggerChanged();

private:
    friend class AppWatcher;
    Desktop &desktop() const { return m_desktop; }
    void watch(const RunningApplication &app);
    void appLaunched(const RunningApplication &app);
    void appTerminated(const RunningApplication &app);
    void scheduleCheck(AppWatcher &watcher, CloseCause cause);
    void runCheck(AppWatcher &watcher, CloseCause cause);
    CloseCause currentCause() const;
    // Whether the application draws part of the desktop: its background and icons, a panel or a
    // dock. Quitting it would take that away, as quitting the file manager would elsewhere.
    bool drawsDesktop(qint32 pid) const;

    Desktop &m_desktop;
    SessionEventStream &m_events;
    Defaults &m_defaults;
    Environment m_env;
    bool m_running = false;
    std::optional<QString> m_lastAction;
    QStringList m_exceptions;
    RedQuitTrigger m_trigger = RedQuitTrigger::closeButtonAndShortcut;
    std::map<qint32, std::shared_ptr<AppWatcher>> m_watchers;
    QList<QMetaObject::Connection> m_workspaceObservers;
};
