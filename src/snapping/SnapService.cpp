#include "snapping/SnapService.h"

#include "app/Accessibility.h"
#include "platform/Defaults.h"
#include "platform/Dispatch.h"
#include "platform/EventTaps.h"
#include "snapping/SnapPrefs.h"

#include <QPointer>
#include <cmath>

namespace {

QList<QRectF> snapScreenFrames(const QList<ScreenInfo> &screens)
{
    QList<QRectF> frames;
    for (const ScreenInfo &screen : screens)
        frames.append(screen.frame);
    return frames;
}

} // namespace

SnapService::SnapService(Desktop &desktop, SessionEventStream &events, Defaults &defaults, QObject *parent)
    : SnapService(desktop, events, defaults, Environment{}, parent)
{
}

SnapService::SnapService(Desktop &desktop, SessionEventStream &events, Defaults &defaults,
                         Environment environment, QObject *parent)
    : QObject(parent), m_desktop(desktop), m_events(events), m_defaults(defaults), m_env(std::move(environment)),
      m_preview(m_env.previewSurface, m_env.reduceMotion)
{
    m_dragToEdge = SnapPrefs::dragToEdge.read(m_defaults);
}

SnapService::~SnapService()
{
    QObject::disconnect(m_activationObserver);
    if (m_dragMonitor)
        m_dragMonitor->remove();
}

bool SnapService::trusted() const
{
    return m_env.isTrusted ? m_env.isTrusted() : Accessibility::isTrusted();
}

double SnapService::primaryMaxY() const
{
    const QList<ScreenInfo> screens = desktop().screens();
    return screens.isEmpty() ? 0 : screens.first().frame.y() + screens.first().frame.height();
}

void SnapService::setLastMessage(std::optional<QString> message)
{
    if (m_lastMessage == message)
        return;
    m_lastMessage = std::move(message);
    Q_EMIT lastMessageChanged();
}

void SnapService::setDragToEdge(bool on)
{
    SnapPrefs::dragToEdge.write(m_defaults, on);
    const bool changed = m_dragToEdge != on;
    m_dragToEdge = on;
    updateDragMonitor();
    if (changed)
        Q_EMIT dragToEdgeChanged(on);
}

void SnapService::setRunning(bool running)
{
    if (running != m_running) {
        m_running = running;
        if (running) {
            const QPointer<SnapService> weak(this);
            m_activationObserver = connect(&desktop(), &Desktop::applicationActivated, this,
                                           [weak](const RunningApplication &app) {
                                               if (weak)
                                                   weak->onActivated(app);
                                           });
        } else {
            QObject::disconnect(m_activationObserver);
            m_activationObserver = {};
            m_previous.clear();
            m_previousStates.clear();
            m_cycle = SnapCycle();
        }
    }
    updateDragMonitor();
}

void SnapService::onActivated(const RunningApplication &app)
{
    if (app.pid != desktop().ownPid())
        m_lastExternalPID = app.pid;
}

std::optional<QRectF> SnapService::frame(const AXElement &window) const
{
    const std::optional<QRectF> frame = desktop().windowFrame(window);
    if (!frame)
        return std::nullopt;
    return SnapLayout::flip(*frame, primaryMaxY());
}

void SnapService::setFrame(const QRectF &frame, const AXElement &window)
{
    const QRectF ax = SnapLayout::flip(frame, primaryMaxY());
    // Twice, because an application may adjust the size after the move or the other way round.
    desktop().setWindowFrame(window, ax);
    desktop().setWindowFrame(window, ax);
}

QString SnapService::windowKey(const AXElement &window)
{
    return QString::number(window.pid()) + u'-' + QString::number(window.hashValue());
}

void SnapService::perform(SnapAction action)
{
    if (!trusted()) {
        if (m_env.prompt)
            m_env.prompt();
        else
            Accessibility::prompt();
        return;
    }
    Desktop &d = desktop();
    std::optional<qint32> pid = d.frontmostApplicationPid();
    if (!pid)
        return;
    if (*pid == d.ownPid()) {
        pid = m_lastExternalPID;
        if (!pid)
            return;
    }
    const std::optional<AXElement> window = d.focusedApplicationWindow(*pid);
    if (!window)
        return;
    // A minimised window (the one used last may have been minimised since) is shown again first:
    // the action is for a window the user is to see in its new place, and the frame a window
    // manager keeps for a minimised window is not where it will come back.
    if (d.isWindowMinimised(*window))
        d.bringBackWindow(*window);
    const std::optional<QRectF> current = frame(*window);
    if (!current)
        return;
    const QList<ScreenInfo> screens = d.screens();
    const QList<QRectF> frames = snapScreenFrames(screens);
    const std::optional<int> index = SnapLayout::screenIndex(*current, frames);
    if (!index)
        return;
    const QRectF visible = screens[*index].visibleFrame;
    const QString key = windowKey(*window);

    // What cannot be done is said before the window is touched.
    std::optional<int> display;
    const bool displayAction = SnapActions::group(action) == SnapActions::Group::displays;
    switch (action) {
    case SnapAction::restore:
        if (!m_previous.contains(key)) {
            setLastMessage(QStringLiteral("Geri dönülecek önceki boyut yok"));
            return;
        }
        break;
    case SnapAction::nextDisplay:
    case SnapAction::previousDisplay:
        display = SnapLayout::cycleDisplay(*index, frames, action == SnapAction::nextDisplay);
        break;
    case SnapAction::displayLeft:
        display = SnapLayout::neighbor(*index, frames, SnapLayout::Direction::left);
        break;
    case SnapAction::displayRight:
        display = SnapLayout::neighbor(*index, frames, SnapLayout::Direction::right);
        break;
    case SnapAction::displayUp:
        display = SnapLayout::neighbor(*index, frames, SnapLayout::Direction::up);
        break;
    case SnapAction::displayDown:
        display = SnapLayout::neighbor(*index, frames, SnapLayout::Direction::down);
        break;
    default:
        break;
    }
    if (displayAction && !display) {
        setLastMessage(screens.size() > 1 ? QStringLiteral("O yönde ekran yok") : QStringLiteral("Tek ekran bağlı"));
        return;
    }

    // A maximized, full-screen or shaded window keeps the frame its state gives it: it leaves the
    // state first, as the window manager's own tiling does, and its own frame is the one placed.
    const WindowHeldStates held = d.releaseWindowHeldStates(*window);
    const QRectF own = held.any() ? frame(*window).value_or(*current) : *current;

    if (action == SnapAction::restore) {
        const QRectF back = m_previous.take(key);
        const WindowHeldStates states = m_previousStates.take(key);
        setFrame(back, *window);
        // Back into the state it was in, over the frame it had: leaving the state later gives that.
        if (states.any())
            desktop().setWindowHeldStates(*window, states);
        m_cycle = SnapCycle();
        return;
    }
    QRectF target;
    if (displayAction) {
        target = SnapLayout::move(own, visible, screens[*display].visibleFrame);
    } else if (action == SnapAction::center) {
        target = SnapLayout::centered(own, visible);
    } else {
        // Against the frame the window was seen with: a window maximized since the last press
        // starts the cycle again.
        const int step = m_cycle.next(action, *current);
        target = SnapLayout::place(SnapLayout::unitRects(action)[step], visible);
    }

    // The frame from before a run of snaps stays the one "restore" returns to; a window found in
    // a state of the window manager begins a new run.
    if (!m_previous.contains(key) || held.any() || !m_cycle.lastFrame ||
        !SnapLayout::nearlyEqual(*current, *m_cycle.lastFrame, 3)) {
        m_previous.insert(key, own);
        m_previousStates.insert(key, held);
    }
    setFrame(target, *window);
    m_cycle.lastFrame = frame(*window).value_or(target);
    if (displayAction || action == SnapAction::center)
        m_cycle.lastAction.reset();
    setLastMessage(std::nullopt);
}

void SnapService::showPreviewDemo()
{
    const std::optional<int> main = desktop().mainScreenIndex();
    const QList<ScreenInfo> screens = desktop().screens();
    if (!main || *main < 0 || *main >= screens.size())
        return;
    m_preview.show(
        SnapLayout::place(SnapLayout::unitRects(SnapAction::leftHalf).first(), screens[*main].visibleFrame));
}

void SnapService::updateDragMonitor()
{
    if (m_running && m_dragToEdge && trusted()) {
        if (m_dragMonitor)
            return;
        const QPointer<SnapService> weak(this);
        m_dragMonitor =
            m_events.addGlobalMonitor(SessionEventStream::maskBit(SessionEvent::leftMouseDragged) |
                                          SessionEventStream::maskBit(SessionEvent::leftMouseUp),
                                      [weak](const SessionEvent &event) {
                                          if (weak)
                                              weak->handleDrag(event);
                                      });
        return;
    }
    if (!m_dragMonitor)
        return;
    m_dragMonitor->remove();
    m_dragMonitor.reset();
    m_drag.reset();
    m_preview.hide();
}

std::optional<AXElement> SnapService::window(const QPointF &at)
{
    std::optional<AXElement> found = desktop().windowAt(QPointF(at.x(), primaryMaxY() - at.y()));
    // A session's pointer events reach us from every window, this program's own too: those are
    // never snapped by a drag.
    if (found && found->pid() == desktop().ownPid())
        return std::nullopt;
    return found;
}

std::optional<ScreenInfo> SnapService::screen(const QPointF &containing) const
{
    for (const ScreenInfo &screen : desktop().screens()) {
        if (mouseInRect(containing, screen.frame))
            return screen;
    }
    return std::nullopt;
}

void SnapService::handleDrag(const SessionEvent &event)
{
    const QPointF p = desktop().mouseLocation();
    if (event.type == SessionEvent::leftMouseUp) {
        const std::optional<DragState> drag = m_drag;
        m_drag.reset();
        m_preview.hide();
        if (!drag || !drag->window || !drag->moved || !drag->zone)
            return;
        const std::optional<ScreenInfo> under = screen(p);
        if (!under)
            return;
        const SnapAction zone = *drag->zone;
        const AXElement window = *drag->window;
        const QString key = windowKey(window);
        const bool saved = !m_previous.contains(key) && drag->start;
        if (saved) {
            m_previous.insert(key, *drag->start);
            m_previousStates.remove(key);
        }
        const QRectF target = SnapLayout::place(SnapLayout::unitRects(zone).first(), under->visibleFrame);
        // After the event has been handled, as the window server expects.
        Dispatch::mainAsync(this, [this, window, target, zone, key, saved] {
            // A window manager that lets a maximized or shaded window be dragged keeps it so.
            const WindowHeldStates held = desktop().releaseWindowHeldStates(window);
            if (saved && held.any() && m_previous.contains(key))
                m_previousStates.insert(key, held);
            setFrame(target, window);
            SnapCycle cycle;
            cycle.lastAction = zone;
            cycle.lastFrame = frame(window).value_or(target);
            m_cycle = cycle;
        });
        return;
    }
    if (event.type != SessionEvent::leftMouseDragged)
        return;

    if (!m_drag) {
        DragState begun;
        begun.window = window(p);
        if (begun.window)
            begun.start = frame(*begun.window);
        m_drag = begun;
        return;
    }
    DragState &drag = *m_drag;
    if (!drag.window || !drag.start)
        return;
    ++drag.events;
    if (!drag.moved) {
        if (drag.events % 4 == 0) {
            if (const std::optional<QRectF> now = frame(*drag.window)) {
                const QRectF &start = *drag.start;
                if (std::abs(now->width() - start.width()) > 1 ||
                    std::abs(now->height() - start.height()) > 1)
                    drag.window.reset(); // a resize, never a snap
                else if (std::abs(now->x() - start.x()) > 2 || std::abs(now->y() - start.y()) > 2)
                    drag.moved = true;
            }
        }
        if (!drag.moved)
            return;
    }
    const std::optional<ScreenInfo> under = screen(p);
    const std::optional<SnapAction> zone = under ? SnapLayout::zone(p, under->frame) : std::nullopt;
    if (zone) {
        if (zone == drag.zone)
            return;
        drag.zone = zone;
        m_preview.show(SnapLayout::place(SnapLayout::unitRects(*zone).first(), under->visibleFrame));
    } else if (drag.zone) {
        drag.zone.reset();
        m_preview.hide();
    }
}
