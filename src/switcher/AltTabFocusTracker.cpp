#include "switcher/AltTabFocusTracker.h"

#include "platform/Desktop.h"
#include "switcher/AltTabWindowList.h"

#include <QPointer>

AltTabFocusTracker::AltTabFocusTracker(Desktop &desktop, QObject *parent)
    : QObject(parent)
    , m_desktop(desktop)
{
}

AltTabFocusTracker::~AltTabFocusTracker()
{
    // The observers' callbacks point at this tracker; none may outlive it.
    setRunning(false);
}

void AltTabFocusTracker::setRunning(bool running)
{
    if (running == m_running)
        return;
    m_running = running;
    if (running) {
        m_workspaceObservers.append(connect(&m_desktop, &Desktop::applicationActivated, this,
                                            [this](const RunningApplication &app) {
                                                observe(app);
                                                reportFocus(app.pid);
                                            }));
        m_workspaceObservers.append(connect(&m_desktop, &Desktop::applicationTerminated, this,
                                            [this](const RunningApplication &app) { forget(app.pid); }));
        const QList<RunningApplication> apps = m_desktop.runningApplications();
        for (const RunningApplication &app : apps)
            observe(app);
        if (const auto front = m_desktop.frontmostApplicationPid())
            reportFocus(*front);
        return;
    }
    for (const QMetaObject::Connection &connection : std::as_const(m_workspaceObservers))
        disconnect(connection);
    m_workspaceObservers.clear();
    std::vector<qint32> pids;
    for (const auto &[pid, observed] : m_observers)
        pids.push_back(pid);
    for (qint32 pid : pids)
        forget(pid);
}

void AltTabFocusTracker::refreshFrontmost()
{
    if (!m_running)
        return;
    if (const auto front = m_desktop.frontmostApplicationPid())
        reportFocus(*front);
}

void AltTabFocusTracker::reportFocus(qint32 pid)
{
    if (pid == m_desktop.ownPid())
        return;
    // Like every application request of the switcher: an application that does not answer costs
    // a quarter of a second, not the system's default of several.
    const std::optional<AXElement> focused = m_desktop.focusedApplicationWindow(pid, AltTabWindowList::axTimeout);
    if (!focused)
        return;
    const auto number = m_desktop.windowID(*focused);
    if (number && onFocus)
        onFocus(*number);
}

void AltTabFocusTracker::observe(const RunningApplication &app)
{
    if (!m_running || app.activationPolicy != ActivationPolicy::Regular || app.pid == m_desktop.ownPid()
        || m_observers.count(app.pid))
        return;
    QPointer<AltTabFocusTracker> self(this);
    std::shared_ptr<WindowObserver> observer = m_desktop.observeWindows(
        app.pid,
        [self](const AXElement &window, WindowEvent) {
            if (self)
                self->focusChanged(window);
        },
        AltTabWindowList::axTimeout);
    if (!observer)
        return;
    observer->watch(WindowEvent::focusChanged);
    observer->setScheduled(true);
    m_observers[app.pid] = observer;
}

void AltTabFocusTracker::focusChanged(const AXElement &window)
{
    const auto number = m_desktop.windowID(window);
    if (number && onFocus)
        onFocus(*number);
}

void AltTabFocusTracker::forget(qint32 pid)
{
    const auto found = m_observers.find(pid);
    if (found == m_observers.end())
        return;
    const std::shared_ptr<WindowObserver> observer = found->second;
    m_observers.erase(found);
    observer->unwatch(WindowEvent::focusChanged);
    observer->setScheduled(false);
}

QList<qint32> AltTabFocusTracker::observedPids() const
{
    QList<qint32> pids;
    for (const auto &[pid, observed] : m_observers)
        pids.append(pid);
    return pids;
}
