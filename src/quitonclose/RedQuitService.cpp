#include "quitonclose/RedQuitService.h"

#include "app/Accessibility.h"
#include "platform/Defaults.h"
#include "platform/Dispatch.h"
#include "platform/EventTaps.h"
#include "platform/LaunchArgs.h"
#include "platform/TrayIcons.h"
#include "quitonclose/RedQuitFlags.h"
#include "quitonclose/RedQuitPrefs.h"

#include <algorithm>
#include <cstdio>
#include <unistd.h>

// --- AppWatcher ---

AppWatcher::AppWatcher(const RunningApplication &app, RedQuitService *service)
    : m_app(app), m_service(service)
{
}

std::shared_ptr<AppWatcher> AppWatcher::create(const RunningApplication &app, RedQuitService *service)
{
    std::shared_ptr<AppWatcher> watcher(new AppWatcher(app, service));
    Desktop &desktop = service->desktop();
    // The callback holds the watcher weakly: the service's map is what keeps it alive.
    const std::weak_ptr<AppWatcher> weak = watcher;
    watcher->m_observer = desktop.observeWindows(app.pid, [weak](const AXElement &element, WindowEvent event) {
        if (const auto self = weak.lock())
            self->handle(element, event);
    });
    if (!watcher->m_observer)
        return nullptr;
    watcher->m_observer->watch(WindowEvent::created);
    watcher->m_observer->setScheduled(true);
    for (const AXElement &window : watcher->windowList().value_or(QList<AXElement>())) {
        if (desktop.windowKind(window) == WindowKind::standard)
            watcher->track(window);
    }
    return watcher;
}

AppWatcher::~AppWatcher()
{
    cancelPendingCheck();
    if (m_observer)
        m_observer->setScheduled(false);
}

void AppWatcher::cancelPendingCheck()
{
    if (m_pendingCheck)
        *m_pendingCheck = true;
    m_pendingCheck.reset();
}

void AppWatcher::track(const AXElement &window)
{
    if (m_windows.contains(window))
        return;
    m_windows.append(window);
    m_observer->watch(window, WindowEvent::destroyed);
}

std::optional<QList<AXElement>> AppWatcher::windowList() const
{
    if (!m_service)
        return std::nullopt;
    return m_service->desktop().applicationWindows(m_app.pid);
}

void AppWatcher::handle(const AXElement &element, WindowEvent event)
{
    if (event == WindowEvent::created) {
        // Any new window, a dialog too, means the application is not done.
        cancelPendingCheck();
        if (m_observer && m_service && m_service->desktop().windowKind(element) == WindowKind::standard)
            track(element);
        return;
    }
    if (event == WindowEvent::destroyed) {
        const qsizetype at = m_windows.indexOf(element);
        if (at < 0)
            return;
        m_windows.removeAt(at);
        if (m_service)
            m_service->scheduleCheck(*this, m_service->currentCause());
    }
}

// --- RedQuitService ---

RedQuitService::RedQuitService(Desktop &desktop, SessionEventStream &events, Defaults &defaults,
                               QObject *parent)
    : RedQuitService(desktop, events, defaults, Environment{}, parent)
{
}

RedQuitService::RedQuitService(Desktop &desktop, SessionEventStream &events, Defaults &defaults,
                               Environment environment, QObject *parent)
    : QObject(parent), m_desktop(desktop), m_events(events), m_defaults(defaults),
      m_env(std::move(environment))
{
    m_exceptions = RedQuitPrefs::exceptions.read(m_defaults);
    m_trigger = RedQuitPrefs::trigger.read(m_defaults);
}

RedQuitService::~RedQuitService()
{
    for (const auto &connection : std::as_const(m_workspaceObservers))
        QObject::disconnect(connection);
    m_watchers.clear();
}

bool RedQuitService::dryRunFlag()
{
    static const bool flag = LaunchArgs::has(RedQuitFlags::dryRun);
    return flag;
}

void RedQuitService::setExceptions(const QStringList &exceptions)
{
    m_exceptions = exceptions;
    RedQuitPrefs::exceptions.write(m_defaults, exceptions);
    Q_EMIT exceptionsChanged();
}

void RedQuitService::setTrigger(RedQuitTrigger trigger)
{
    m_trigger = trigger;
    RedQuitPrefs::trigger.write(m_defaults, trigger);
    Q_EMIT triggerChanged();
}

RedQuitPolicy RedQuitService::policy() const
{
    RedQuitPolicy policy;
    policy.trigger = m_trigger;
    policy.exceptions = QSet<QString>(m_exceptions.begin(), m_exceptions.end());
    return policy;
}

void RedQuitService::setEnabled(bool enabled)
{
    const bool trusted = m_env.isTrusted ? m_env.isTrusted() : Accessibility::isTrusted();
    const bool effective = enabled && trusted;
    if (effective == m_running)
        return;
    m_running = effective;
    if (effective) {
        Desktop &d = desktop();
        const QPointer<RedQuitService> weak(this);
        m_workspaceObservers.append(
            connect(&d, &Desktop::applicationLaunched, this, [weak](const RunningApplication &app) {
                if (weak)
                    weak->appLaunched(app);
            }));
        m_workspaceObservers.append(
            connect(&d, &Desktop::applicationTerminated, this, [weak](const RunningApplication &app) {
                if (weak)
                    weak->appTerminated(app);
            }));
        for (const RunningApplication &app : d.runningApplications())
            watch(app);
    } else {
        for (const auto &connection : std::as_const(m_workspaceObservers))
            QObject::disconnect(connection);
        m_workspaceObservers.clear();
        m_watchers.clear();
    }
    Q_EMIT runningChanged(m_running);
}

void RedQuitService::watch(const RunningApplication &app)
{
    if (app.activationPolicy != ActivationPolicy::Regular)
        return;
    if (app.pid == qint32(::getpid()) || app.pid == desktop().ownPid())
        return;
    if (m_watchers.count(app.pid))
        return;
    if (app.bundleID && RedQuitPolicy::builtIn().contains(*app.bundleID))
        return;
    if (auto watcher = AppWatcher::create(app, this))
        m_watchers.emplace(app.pid, std::move(watcher));
}

void RedQuitService::appLaunched(const RunningApplication &app)
{
    watch(app);
}

void RedQuitService::appTerminated(const RunningApplication &app)
{
    m_watchers.erase(app.pid);
}

bool RedQuitService::drawsDesktop(qint32 pid) const
{
    // The desktop's own level is below every window; panels and docks float at the dock's.
    constexpr qint64 dockLayer = 20;
    const QList<WindowInfo> windows = m_desktop.windowInfos(0);
    return std::any_of(windows.begin(), windows.end(), [pid](const WindowInfo &w) {
        return w.pid == pid && (w.layer < 0 || w.layer == dockLayer);
    });
}

CloseCause RedQuitService::currentCause() const
{
    return CloseCauses::from(m_events.secondsSinceLastEventType(0, SessionEvent::leftMouseUp),
                             m_events.secondsSinceLastEventType(0, SessionEvent::keyDown));
}

void RedQuitService::scheduleCheck(AppWatcher &watcher, CloseCause cause)
{
    watcher.cancelPendingCheck();
    auto cancelled = std::make_shared<bool>(false);
    watcher.m_pendingCheck = cancelled;
    const QPointer<RedQuitService> service(this);
    const std::weak_ptr<AppWatcher> weakWatcher = watcher.weak_from_this();
    Dispatch::mainAfter(checkDelay, [service, weakWatcher, cancelled, cause] {
        if (*cancelled || !service)
            return;
        const auto strong = weakWatcher.lock();
        if (!strong)
            return;
        strong->m_pendingCheck.reset();
        service->runCheck(*strong, cause);
    });
}

void RedQuitService::runCheck(AppWatcher &watcher, CloseCause cause)
{
    // A list or a window that cannot be read means the service cannot tell: it quits nothing.
    const std::optional<QList<AXElement>> windows = watcher.windowList();
    if (!windows)
        return;
    int standard = 0;
    for (const AXElement &window : *windows) {
        const WindowKind kind = desktop().windowKind(window);
        if (kind == WindowKind::noAnswer)
            return;
        if (kind == WindowKind::standard)
            ++standard;
    }
    const RunningApplication &app = watcher.app();
    if (!policy().shouldQuit(app.bundleID, standard, cause))
        return;
    if (drawsDesktop(app.pid))
        return;
    // A program with a tray icon lives on there: its closed window was a settings or main window
    // the user opens again from the icon.
    if (TrayIcons::owners(desktop()).contains(app.pid))
        return;
    const QString name = app.localizedName.value_or(QStringLiteral("Uygulama"));
    if (m_env.dryRun.value_or(dryRunFlag())) {
        const QByteArray line =
            (QStringLiteral("redquit (kuru): ") + name + QStringLiteral(" çıkarılırdı\n")).toUtf8();
        if (m_env.writeError) {
            m_env.writeError(line);
        } else {
            std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
            std::fflush(stderr);
        }
    } else {
        desktop().terminateApplication(app.pid);
    }
    m_lastAction = name + QStringLiteral(" son penceresi kapanınca çıkarıldı");
    Q_EMIT lastActionChanged();
}
