#include "platform/x11/X11DesktopActions.h"

#include "platform/Log.h"
#include "platform/ProcFsTable.h"
#include "platform/x11/X11DesktopApps.h"
#include "platform/x11/X11DesktopParts.h"
#include "platform/x11/X11DesktopState.h"

#include <QDeadlineTimer>

using namespace X11DesktopParts;

X11DesktopActions::X11DesktopActions(X11DesktopState &state, X11DesktopApps &apps)
    : m_state(state), m_apps(apps)
{
}

bool X11DesktopActions::stillSame(quint32 id, qint32 pid)
{
    // Whatever the server has said about the window so far counts, and the process is the one
    // the application was seen as (a pid reused since then is another process).
    m_state.ensureCurrent();
    const Window *w = m_state.find(id);
    if (!w || w->pid != pid)
        return false;
    if (const X11DesktopApps::App *a = m_apps.app(pid)) {
        const auto info = m_apps.processes().fullInfo(pid);
        if (!info || info->startMicros != a->startMicros)
            return false;
    }
    return true;
}

QList<X11DesktopActions::Window> X11DesktopActions::currentWindows() const
{
    m_state.ensureCurrent();
    return QList<Window>(m_state.state().windows.begin(), m_state.state().windows.end());
}

bool X11DesktopActions::activateWindow(quint32 id, qint32 pid)
{
    if (!stillSame(id, pid))
        return false;
    // Raising a window, making its application frontmost and activating that application all
    // ask for the same window at once: one request does it, the window manager gets only one.
    // The burst is timed from its latest call, not its first: on a busy machine the calls
    // between may take longer than the gap that ends it.
    // A window minimised since is asked again, however soon.
    const Window *asked = m_state.find(id);
    const bool repeated = m_lastActivation.id == id && m_lastActivation.sent.isValid()
                          && m_lastActivation.sent.elapsed() < repeatMs && !(asked && asked->minimized);
    if (!repeated) {
        const quint32 time = m_state.timestamp();
        // As a pager does: to the window's desktop first. Asked for a window on another desktop,
        // some window managers only mark it as demanding attention.
        const Window *w = m_state.find(id);
        if (w && !w->sticky && w->workspace != 0xFFFFFFFFu && w->workspace != m_state.state().currentDesktop)
            xcb_ewmh_request_change_current_desktop(&m_state.atoms().ewmh, 0, w->workspace, time);
        xcb_ewmh_request_change_active_window(&m_state.atoms().ewmh, 0, id, XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER,
                                              time, m_state.state().active);
        xcb_flush(m_state.connection().get());
        m_lastActivation.id = id;
        const bool active = m_state.waitFor(
            [&] {
                m_state.ensureCurrent();
                return m_state.state().active == id;
            },
            activateMs);
        if (!active)
            Log::notice(QStringLiteral("x11"),
                        QStringLiteral("Pencere yöneticisi (%1) 0x%2 penceresini etkinleştirmedi")
                            .arg(m_state.windowManagerName(), QString::number(id, 16)));
    }
    m_lastActivation.sent.start();
    if (X11DesktopApps::App *a = m_apps.app(pid)) {
        a->focused = id;
        a->hidden = false;
    }
    return true;
}

bool X11DesktopActions::setMinimized(quint32 id, qint32 pid, bool minimized, bool wait)
{
    if (!stillSame(id, pid))
        return false;
    if (!minimized) {
        if (!activateWindow(id, pid))
            return false;
    } else {
        // ICCCM: a request to the window manager to iconify the window.
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = id;
        message.type = m_state.atoms().wmChangeState;
        message.data.data32[0] = 3; // IconicState
        xcb_send_event(m_state.connection().get(), 0, m_state.connection().root(),
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char *>(&message));
        xcb_flush(m_state.connection().get());
    }
    if (wait) {
        m_state.waitFor(
            [&] {
                m_state.ensureCurrent();
                const Window *w = m_state.find(id);
                return !w || w->minimized == minimized;
            },
            settleMs);
    }
    return true;
}

bool X11DesktopActions::bringBack(quint32 id, qint32 pid)
{
    if (!setMinimized(id, pid, false, true))
        return false;
    // Some window managers (openbox) play the window back from where its icon was: its frame is
    // the one it keeps once nothing has moved for a moment.
    return m_state.waitFor(
        [&] {
            m_state.ensureCurrent();
            return m_state.quietFor(restoreQuietMs);
        },
        answerMs);
}

bool X11DesktopActions::moveResize(quint32 id, qint32 pid, std::optional<QPoint> position,
                                   std::optional<QSize> size)
{
    if (!stillSame(id, pid))
        return false;
    const Window *w = m_state.find(id);
    if (!w->extentsKnown &&
        m_state.supports(m_state.atoms().ewmh._NET_REQUEST_FRAME_EXTENTS)) {
        // Not framed yet as far as we know: ask what the frame will be, so that the first move
        // already places the outer frame.
        xcb_ewmh_request_frame_extents(&m_state.atoms().ewmh, 0, id);
        xcb_flush(m_state.connection().get());
        m_state.waitFor(
            [&] {
                m_state.ensureCurrent();
                const Window *now = m_state.find(id);
                return !now || now->extentsKnown;
            },
            settleMs);
        w = m_state.find(id);
        if (!w)
            return false;
    }
    const QMargins e = w->extents;
    QRect target = w->frame;
    if (position)
        target.moveTopLeft(*position);
    if (size)
        target.setSize(*size);
    if (target == w->frame)
        return true;
    // Asked again while the window is where the answer to the same request put it: the window
    // manager has said what it makes of it, and would say nothing new.
    if (const auto last = m_answered.constFind(id); last != m_answered.cend() && last->asked == target
        && last->frame == w->frame && last->extents == w->extents && last->since.elapsed() < answerMemoryMs)
        return true;
    // Gravity north-west: x and y place the outer frame's corner; width and height are the
    // client's, so the frame comes out as asked. All four always: some window managers take a
    // missing size for the frame's, and grow the window by its title bar.
    const auto flags = xcb_ewmh_moveresize_window_opt_flags_t(XCB_EWMH_MOVERESIZE_WINDOW_X | XCB_EWMH_MOVERESIZE_WINDOW_Y
                                                              | XCB_EWMH_MOVERESIZE_WINDOW_WIDTH
                                                              | XCB_EWMH_MOVERESIZE_WINDOW_HEIGHT);
    const auto x = uint32_t(target.x());
    const auto y = uint32_t(target.y());
    QSize client = w->client.size();
    if (size) {
        client = QSize(std::max(1, size->width() - e.left() - e.right()),
                       std::max(1, size->height() - e.top() - e.bottom()));
    } else if (const auto asked = m_askedClientSize.constFind(id);
               asked != m_askedClientSize.cend() && asked->since.elapsed() < 1000) {
        client = asked->size; // later, the window's own size wins: a person may have resized it
    }
    AskedSize asked{client, {}};
    asked.since.start();
    m_askedClientSize.insert(id, asked);
    const auto width = uint32_t(client.width());
    const auto height = uint32_t(client.height());
    const QRect before = w->frame;
    xcb_ewmh_request_moveresize_window(&m_state.atoms().ewmh, 0, id, XCB_GRAVITY_NORTH_WEST,
                                       XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER, flags, x, y, width, height);
    xcb_flush(m_state.connection().get());
    // Done when the frame is as asked; else, when the window manager adjusted the request, once
    // the frame has moved and nothing more came for a moment. A configure that changed nothing is
    // no answer: it may be another's, and on a busy machine the window manager may not have come
    // to this request yet.
    awaitAnswer(id, before, std::nullopt, [&](const Window &now) { return now.frame == target; },
                [](const Window &) { return true; });
    // The asked size stands for a moment after the answer, not after the asking: a move written
    // next keeps it even when the window manager took long to answer (a busy machine).
    if (const auto kept = m_askedClientSize.find(id); kept != m_askedClientSize.end())
        kept->since.start();
    // The frame's extents changed while it was answered (a window leaving full screen gets its
    // border back): the client's size was worked out with the old ones, so ask once more.
    if (const Window *now = m_state.find(id); now && now->frame != target && now->extents != e
        && !m_askedAgain.contains(id)) {
        m_askedAgain.insert(id);
        const bool again = moveResize(id, pid, target.topLeft(), target.size());
        m_askedAgain.remove(id);
        return again;
    }
    if (const Window *now = m_state.find(id)) {
        Answer answer{target, now->frame, now->extents, {}};
        answer.since.start();
        m_answered.insert(id, answer);
    }
    return true;
}

void X11DesktopActions::awaitAnswer(quint32 id, const QRect &before, std::optional<int> configures,
                                    const std::function<bool(const Window &)> &exact,
                                    const std::function<bool(const Window &)> &applied)
{
    const QDeadlineTimer deadline(answerMs);
    while (true) {
        std::optional<QRect> judged;
        const bool settled = m_state.waitFor(
            [&] {
                m_state.ensureCurrent();
                const Window *now = m_state.find(id);
                if (!now || exact(*now))
                    return true;
                if (!applied(*now))
                    return false;
                const bool answered =
                    now->frame != before || (configures && m_state.configuredSince(id, *configures));
                if (!answered || !m_state.quietFor(answerQuietMs))
                    return false;
                judged = now->frame;
                return true;
            },
            int(std::max<qint64>(0, deadline.remainingTime())));
        if (!settled || !judged)
            return;
        // Not what was asked: read afresh before taking it. A client resized inside its frame
        // after the frame moved tells no event of its own.
        m_state.invalidate();
        m_state.ensureCurrent();
        const Window *now = m_state.find(id);
        if (!now || exact(*now) || now->frame == *judged || deadline.hasExpired())
            return;
    }
}

namespace {

// Whether a state holds now that neither held before nor was asked for.
bool cameBack(const WindowHeldStates &before, const WindowHeldStates &now, const WindowHeldStates &asked)
{
    const auto came = [&](bool WindowHeldStates::*state) { return now.*state && !(before.*state) && !(asked.*state); };
    return came(&WindowHeldStates::maximizedVertically) || came(&WindowHeldStates::maximizedHorizontally)
           || came(&WindowHeldStates::fullScreen) || came(&WindowHeldStates::shaded);
}

// Whether the window shows the states asked for, as a window manager that keeps a maximized
// state unseen under the full screen (openbox) shows them.
bool showsAsked(const WindowHeldStates &now, const WindowHeldStates &asked)
{
    if (now == asked)
        return true;
    WindowHeldStates shown = asked;
    shown.maximizedVertically = shown.maximizedHorizontally = false;
    return asked.fullScreen && now == shown;
}

} // namespace

bool X11DesktopActions::setHeldStates(quint32 id, qint32 pid, const WindowHeldStates &states,
                                       WindowHeldStates *seen)
{
    if (!stillSame(id, pid))
        return false;
    std::optional<WindowHeldStates> now = m_state.find(id)->held;
    WindowHeldStates found = *now;
    // A window manager may keep a state it does not show while another holds (openbox keeps a
    // full-screen window's maximized state and shows only the full screen): leaving the one then
    // brings back the other, which a second round leaves too.
    for (int round = 0; round < 2 && now && !showsAsked(*now, states); ++round) {
        const WindowHeldStates before = *now;
        now = askHeldStates(id, states);
        // It gives that state back after it has taken the full screen off (openbox shows none
        // for a moment, longer on a busy machine): its answer counts once it has settled.
        if (now && before.fullScreen && !now->fullScreen)
            now = settledHeldStates(id);
        if (now)
            found = found | *now;
        if (!now || !cameBack(before, *now, states))
            break;
    }
    if (seen)
        *seen = found;
    return now && showsAsked(*now, states);
}

std::optional<WindowHeldStates> X11DesktopActions::settledHeldStates(quint32 id)
{
    const Window *w = m_state.find(id);
    if (!w)
        return std::nullopt;
    WindowHeldStates held = w->held;
    QRect frame = w->frame;
    QElapsedTimer unchanged;
    unchanged.start();
    m_state.waitFor(
        [&] {
            m_state.ensureCurrent();
            const Window *now = m_state.find(id);
            if (!now)
                return true;
            if (now->held != held || now->frame != frame) {
                held = now->held;
                frame = now->frame;
                unchanged.start();
            }
            return unchanged.elapsed() >= settleMs;
        },
        answerMs);
    // Whatever the server holds now, not only what has been heard of it.
    m_state.invalidate();
    m_state.ensureCurrent();
    const Window *after = m_state.find(id);
    if (!after)
        return std::nullopt;
    return after->held;
}

std::optional<WindowHeldStates> X11DesktopActions::askHeldStates(quint32 id, const WindowHeldStates &states)
{
    const Window *w = m_state.find(id);
    if (!w)
        return std::nullopt;
    const WindowHeldStates current = w->held;
    if (showsAsked(current, states))
        return current;
    xcb_ewmh_connection_t *ewmh = &m_state.atoms().ewmh;
    const struct
    {
        bool change;
        xcb_atom_t atom;
    } changes[] = {
        {current.fullScreen != states.fullScreen, ewmh->_NET_WM_STATE_FULLSCREEN},
        {current.shaded != states.shaded, ewmh->_NET_WM_STATE_SHADED},
        {current.maximizedVertically != states.maximizedVertically, ewmh->_NET_WM_STATE_MAXIMIZED_VERT},
        {current.maximizedHorizontally != states.maximizedHorizontally, ewmh->_NET_WM_STATE_MAXIMIZED_HORZ},
    };
    for (const auto &c : changes) {
        if (c.change && !m_state.supports(c.atom))
            return std::nullopt;
    }
    const QRect before = w->frame;
    const int configures = m_state.configureCount();
    const auto ask = [&](bool add, xcb_atom_t first, xcb_atom_t second) {
        xcb_ewmh_request_change_wm_state(ewmh, 0, id, add ? XCB_EWMH_WM_STATE_ADD : XCB_EWMH_WM_STATE_REMOVE, first,
                                         second, XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER);
    };
    // Full screen off first and on last: a window manager that keeps the maximized state under
    // it (openbox) keeps only one it had before the full screen.
    if (changes[0].change && !states.fullScreen)
        ask(false, ewmh->_NET_WM_STATE_FULLSCREEN, XCB_ATOM_NONE);
    if (changes[1].change)
        ask(states.shaded, ewmh->_NET_WM_STATE_SHADED, XCB_ATOM_NONE);
    // Both maximized states in one request where they change alike, as a pager asks: a window
    // manager that takes them one at a time shows a half-maximized window in between.
    const bool vertical = changes[2].change, horizontal = changes[3].change;
    if (vertical && horizontal && states.maximizedVertically == states.maximizedHorizontally) {
        ask(states.maximizedVertically, ewmh->_NET_WM_STATE_MAXIMIZED_VERT, ewmh->_NET_WM_STATE_MAXIMIZED_HORZ);
    } else {
        if (vertical)
            ask(states.maximizedVertically, ewmh->_NET_WM_STATE_MAXIMIZED_VERT, XCB_ATOM_NONE);
        if (horizontal)
            ask(states.maximizedHorizontally, ewmh->_NET_WM_STATE_MAXIMIZED_HORZ, XCB_ATOM_NONE);
    }
    if (changes[0].change && states.fullScreen)
        ask(true, ewmh->_NET_WM_STATE_FULLSCREEN, XCB_ATOM_NONE);
    xcb_flush(m_state.connection().get());
    // The state is published before the frame it gives, and some window managers get there in
    // steps: done when the state is as asked and the frame has settled. Leaving the full screen,
    // the state asked may never show (a state kept under it comes back) or show only for a moment:
    // the full screen gone is the answer, and setHeldStates sees what it settles in.
    const bool leavingFullScreen = current.fullScreen && !states.fullScreen;
    awaitAnswer(id, before, configures, [](const Window &) { return false; }, [&](const Window &now) {
        return leavingFullScreen ? !now.held.fullScreen && now.held.shaded == states.shaded
                                 : showsAsked(now.held, states);
    });
    m_state.ensureCurrent();
    const Window *after = m_state.find(id);
    if (!after)
        return std::nullopt;
    return after->held;
}

bool X11DesktopActions::canClose(const Window &w) const
{
    return m_state.supports(m_state.atoms().ewmh._NET_CLOSE_WINDOW) || w.deleteProtocol;
}

bool X11DesktopActions::closeWindow(quint32 id, qint32 pid)
{
    if (!stillSame(id, pid))
        return false;
    const Window *w = m_state.find(id);
    const bool deleteProtocol = w->deleteProtocol;
    const quint32 time = m_state.timestamp();
    xcb_connection_t *c = m_state.connection().get();
    if (m_state.supports(m_state.atoms().ewmh._NET_CLOSE_WINDOW)) {
        xcb_ewmh_request_close_window(&m_state.atoms().ewmh, 0, id, time, XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER);
    } else if (deleteProtocol) {
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = id;
        message.type = m_state.atoms().ewmh.WM_PROTOCOLS;
        message.data.data32[0] = m_state.atoms().wmDeleteWindow;
        message.data.data32[1] = time;
        xcb_send_event(c, 0, id, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&message));
    } else {
        return false;
    }
    xcb_flush(c);
    return true;
}

void X11DesktopActions::makeMain(quint32 id, qint32 pid)
{
    if (X11DesktopApps::App *a = m_apps.app(pid))
        a->focused = id;
}

// --- applications ---

bool X11DesktopActions::activateApplication(qint32 pid)
{
    X11DesktopApps::App *a = m_apps.app(pid);
    if (!a)
        return pid == X11DesktopApps::ownPid();
    a->hidden = false;
    // Its main window: the one last active or made main, which may be another than the active
    // window of the same process.
    m_state.ensureCurrent();
    const Window *main = m_state.find(a->focused);
    const quint32 target = main && main->pid == pid ? main->id : m_apps.focusedWindowOf(pid);
    return target == 0 || activateWindow(target, pid);
}

bool X11DesktopActions::hideApplication(qint32 pid)
{
    X11DesktopApps::App *a = m_apps.app(pid);
    if (!a)
        return false;
    a->hiddenWindows.clear();
    for (const Window &w : currentWindows()) {
        if (w.pid == pid && !w.minimized && setMinimized(w.id, pid, true, false))
            a->hiddenWindows.append(w.id);
    }
    a->hidden = true;
    return true;
}

bool X11DesktopActions::unhideApplication(qint32 pid)
{
    X11DesktopApps::App *a = m_apps.app(pid);
    if (!a)
        return false;
    a->hidden = false;
    // Back to front, so that the window in front before stays in front.
    const QList<quint32> hidden = std::exchange(a->hiddenWindows, {});
    for (auto it = hidden.crbegin(); it != hidden.crend(); ++it)
        setMinimized(*it, pid, false, false);
    return true;
}

bool X11DesktopActions::terminateApplication(qint32 pid)
{
    const X11DesktopApps::App *a = m_apps.app(pid);
    if (!a || pid == X11DesktopApps::ownPid())
        return false;
    const quint64 startMicros = a->startMicros;
    // Quitting is asking each window to close, as its close button does, so that an application
    // with unsaved work can ask first. Only windows that take WM_DELETE_WINDOW: for any other the
    // window manager would kill the whole connection.
    QList<quint32> askable;
    for (const Window &w : currentWindows()) {
        if (w.pid == pid && w.deleteProtocol)
            askable.append(w.id);
    }
    bool asked = false;
    for (quint32 id : askable)
        asked = closeWindow(id, pid) || asked;
    if (asked)
        return true;
    // Nothing to ask. Exactly the process the application was seen as: ProcFsTable checks the
    // start time and the owner and signals through a pidfd.
    return m_apps.processes().terminate(pid, startMicros) == ProcessTable::SignalResult::sent;
}
