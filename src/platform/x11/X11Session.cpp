#include "platform/x11/X11Session.h"

#include "platform/EventTapState.h"
#include "platform/KeystrokePoster.h"
#include "platform/Log.h"
#include "platform/QuitSignals.h"
#include "platform/x11/X11Input.h"
#include "platform/x11/X11InputXcb.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <poll.h>
#include <sys/eventfd.h>
#include <thread>
#include <unistd.h>


namespace {

qint64 x11SessionNowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Woken by the quit signals (through QuitSignals, from the handler itself): the watchdog thread
// lets go of the keyboard at once, even when the main thread never gets to its orderly quit.
// Without QuitSignals those signals end the process, and the server ends the grab with it.
int keyboardSignalFd()
{
    static const int fd = [] {
        const int made = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        if (made >= 0)
            QuitSignals::alsoWake(made);
        return made;
    }();
    return fd;
}

// Virtual key codes of the modifier keys XTEST presses around a posted key.
constexpr std::pair<quint64, quint32> kPostedModifiers[] = {
    {SessionEvent::maskControl, 59},
    {SessionEvent::maskAlternate, 58},
    {SessionEvent::maskShift, 56},
    {SessionEvent::maskCommand, 55},
};

// Mouse and key event types not named in SessionEvent.
constexpr quint32 kRightMouseUp = 4;
constexpr quint32 kMouseMoved = 5;
constexpr quint32 kRightMouseDragged = 7;
constexpr quint32 kOtherMouseDragged = 27;
constexpr quint32 kAnyEvent = 0xFFFFFFFF;

} // namespace

class X11Session::Tap final : public EventTapState
{
public:
    Tap(X11Session *session, bool grab, bool listenOnly, quint64 mask, Callback callback)
        : EventTapState(listenOnly, mask, std::move(callback)), session(session), grab(grab)
    {
    }
    ~Tap() override { detach(); }

    void enable(bool on) override
    {
        if (!session || !valid)
            return;
        if (grab) {
            if (on && !enabled)
                enabled = session->takeGrab(this);
            else if (!on && enabled) {
                session->releaseGrab(this);
                enabled = false;
            }
            return;
        }
        enabled = on;
    }
    void detach() override
    {
        if (!session)
            return;
        if (grab && enabled)
            session->releaseGrab(this);
        enabled = false;
        std::erase(session->m_taps, this);
        session = nullptr;
    }

    bool hears(quint32 type) const { return enabled && scheduled && valid && (mask & maskBit(type)); }

    X11Session *session;
    const bool grab;
};

class X11Session::Monitor final : public EventMonitor
{
public:
    Monitor(X11Session *session, quint64 mask, MonitorHandler handler)
        : session(session), mask(mask), handler(std::move(handler))
    {
    }
    ~Monitor() override { remove(); }
    void remove() override
    {
        if (!session)
            return;
        std::erase(session->m_monitors, this);
        session = nullptr;
    }
    bool isInstalled() const override { return session != nullptr; }

    X11Session *session;
    const quint64 mask;
    MonitorHandler handler;
};

X11Session::X11Session(X11Input &input, SessionEventStream &rewriting, QObject *parent)
    : SessionEventStream(parent), m_input(input), m_rewriting(rewriting)
{
    m_listener = m_input.addListener([this](const xcb_generic_event_t *event) { handleEvent(event); });
    if (m_input.hasXInput2()) {
        struct
        {
            xcb_input_event_mask_t head;
            quint32 mask;
        } selection{};
        selection.head.deviceid = XCB_INPUT_DEVICE_ALL_MASTER;
        selection.head.mask_len = 1;
        selection.mask = XCB_INPUT_XI_EVENT_MASK_RAW_KEY_PRESS | XCB_INPUT_XI_EVENT_MASK_RAW_KEY_RELEASE |
                         XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS | XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_RELEASE |
                         XCB_INPUT_XI_EVENT_MASK_RAW_MOTION;
        xcb_input_xi_select_events(m_input.connection(), m_input.root(), 1, &selection.head);
        xcb_flush(m_input.connection());
    }
    // Focus events on the root tell when the server ends our keyboard grab without our asking.
    m_input.selectRootEvents(XCB_EVENT_MASK_FOCUS_CHANGE);
    // Modifiers already held when we start (the launcher's shortcut, say) count until released.
    m_heldFlags = m_input.currentFlags() & ~SessionEvent::maskAlphaShift;

    KeystrokePoster::setBackend([self = QPointer<X11Session>(this)](const KeystrokePoster::Event &event) {
        return self && self->typeKey(event.keyCode, event.flags, event.keyDown);
    });

    m_dragPoll = new QTimer(this);
    m_dragPoll->setInterval(15);
    connect(m_dragPoll, &QTimer::timeout, this, &X11Session::pollDrag);

    m_wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    keyboardSignalFd(); // listening before the first signal can come, not when the thread runs
    m_watchdog = std::thread([this] { runWatchdog(); });
    if (QCoreApplication *app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, [this] { releaseGrab(m_grabTap); });
}

X11Session::~X11Session()
{
    KeystrokePoster::setBackend({});
    m_input.removeListener(m_listener);
    for (Tap *tap : std::vector<Tap *>(m_taps))
        tap->detach();
    for (Monitor *monitor : std::vector<Monitor *>(m_monitors))
        monitor->remove();
    m_stopping.store(true);
    wakeWatchdog();
    if (m_watchdog.joinable())
        m_watchdog.join();
    if (m_wakeFd >= 0)
        ::close(m_wakeFd);
}

std::shared_ptr<EventTap> X11Session::createTap(int location, int placement, int options, quint64 eventsOfInterest,
                                                Callback callback)
{
    if (options == tapOptionListenOnly) {
        if (!m_input.hasXInput2())
            return nullptr;
        auto tap = std::make_shared<Tap>(this, false, true, eventsOfInterest, std::move(callback));
        m_taps.push_back(tap.get());
        return tap;
    }
    if (options == tapOptionGrabKeyboard) {
        // One holder of the keyboard at a time.
        if (m_grabTap)
            return nullptr;
        auto tap = std::make_shared<Tap>(this, true, false, eventsOfInterest, std::move(callback));
        m_taps.push_back(tap.get());
        // Taken now, so a keyboard someone else holds refuses the tap at once.
        tap->enable(true);
        if (!tap->isEnabled())
            return nullptr;
        return tap;
    }
    return m_rewriting.createTap(location, placement, options, eventsOfInterest, std::move(callback));
}

quint64 X11Session::flagsState(int stateID) const
{
    Q_UNUSED(stateID);
    return m_input.currentFlags();
}

void X11Session::post(const SessionEvent &event, int location)
{
    m_rewriting.post(event, location);
}

std::shared_ptr<EventMonitor> X11Session::addGlobalMonitor(quint64 mask, MonitorHandler handler)
{
    if (!m_input.hasXInput2())
        return nullptr;
    auto monitor = std::make_shared<Monitor>(this, mask, std::move(handler));
    m_monitors.push_back(monitor.get());
    return monitor;
}

double X11Session::secondsSinceLastEventType(int stateID, quint32 type) const
{
    Q_UNUSED(stateID);
    qint64 last = 0;
    if (type == kAnyEvent) {
        for (const auto &[t, ns] : m_lastEventNs)
            last = std::max(last, ns);
    } else if (const auto it = m_lastEventNs.find(type); it != m_lastEventNs.end()) {
        last = it->second;
    }
    if (last == 0)
        return 1e9;
    return double(x11SessionNowNs() - last) / 1e9;
}

bool X11Session::takeGrab(Tap *tap)
{
    if ((m_grabTap && m_grabTap != tap) || m_quitting.load())
        return false;
    xcb_connection_t *conn = m_input.connection();
    xcb_grab_keyboard_cookie_t cookie{};
    x11input::XcbPtr<xcb_grab_keyboard_reply_t> reply;
    // Another client may hold the keyboard for a moment (a menu opening, a screenshot tool):
    // asked again a few times before the switcher goes on without the grab.
    for (int attempt = 0; attempt < 8; ++attempt) {
        if (attempt > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        cookie = xcb_grab_keyboard(conn, 0, m_input.root(), XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
        reply = x11input::xcbReply(xcb_grab_keyboard_reply(conn, cookie, nullptr));
        if (!reply || (reply->status != XCB_GRAB_STATUS_ALREADY_GRABBED && reply->status != XCB_GRAB_STATUS_FROZEN))
            break;
    }
    if (!reply || reply->status != XCB_GRAB_STATUS_SUCCESS) {
        Log::info(QStringLiteral("x11"), QStringLiteral("Klavye alınamadı (durum %1)").arg(reply ? int(reply->status) : -1));
        return false;
    }
    m_grabTap = tap;
    m_grabSequence = cookie.sequence;
    m_lastKeyNs.store(x11SessionNowNs());
    m_grabHeld.store(true);
    m_input.setKeyboardGrabbed(true);
    wakeWatchdog();
    return true;
}

void X11Session::releaseGrab(Tap *tap)
{
    if (!tap || m_grabTap != tap)
        return;
    m_grabTap = nullptr;
    m_grabHeld.store(false);
    m_input.setKeyboardGrabbed(false);
    xcb_ungrab_keyboard(m_input.connection(), XCB_CURRENT_TIME);
    xcb_flush(m_input.connection());
    wakeWatchdog();
}

void X11Session::wakeWatchdog()
{
    const quint64 one = 1;
    if (m_wakeFd >= 0)
        [[maybe_unused]] const ssize_t n = ::write(m_wakeFd, &one, sizeof one);
}

void X11Session::runWatchdog()
{
    // Its own thread, so that a main thread that hangs still lets go of the keyboard.
    while (!m_stopping.load()) {
        int timeoutMs = -1;
        if (m_grabHeld.load()) {
            const qint64 left = m_lastKeyNs.load() + m_watchdogNs.load() - x11SessionNowNs();
            timeoutMs = int(std::clamp<qint64>(left / 1'000'000 + 1, 0, 60'000));
        }
        const int signalFd = keyboardSignalFd();
        pollfd fds[2] = {{m_wakeFd, POLLIN, 0}, {signalFd, POLLIN, 0}};
        const int ready = ::poll(fds, signalFd >= 0 ? 2 : 1, timeoutMs);
        quint64 drained = 0;
        if (ready > 0 && (fds[0].revents & POLLIN))
            [[maybe_unused]] const ssize_t n = ::read(m_wakeFd, &drained, sizeof drained);
        if (ready > 0 && signalFd >= 0 && (fds[1].revents & POLLIN)) {
            // The program is ending: no grab from now on.
            [[maybe_unused]] const ssize_t n = ::read(signalFd, &drained, sizeof drained);
            m_quitting.store(true);
        }
        if (!m_grabHeld.load())
            continue;
        if (m_quitting.load() || x11SessionNowNs() - m_lastKeyNs.load() >= m_watchdogNs.load()) {
            // xcb may be used from any thread.
            m_grabHeld.store(false);
            xcb_ungrab_keyboard(m_input.connection(), XCB_CURRENT_TIME);
            xcb_flush(m_input.connection());
            QMetaObject::invokeMethod(this, [this] { watchdogFired(); }, Qt::QueuedConnection);
        }
    }
}

void X11Session::watchdogFired()
{
    grabEnded(QStringLiteral("Klavye bırakıldı: tuşsuz süre doldu ya da program kapanıyor"));
}

void X11Session::grabEnded(const QString &why)
{
    Tap *tap = m_grabTap;
    if (!tap || m_grabHeld.load())
        return;
    Log::info(QStringLiteral("x11"), why);
    m_grabTap = nullptr;
    m_input.setKeyboardGrabbed(false);
    tap->enabled = false;
    // The holder hears Escape, so whatever it had open is cancelled, never chosen.
    Callback callback = tap->callback;
    QPointer<X11Session> self(this);
    callback(SessionEvent::keyDown, SessionEvent::key(SessionEvent::keyDown, 53, 0));
    if (self)
        callback(SessionEvent::keyUp, SessionEvent::key(SessionEvent::keyUp, 53, 0));
}

std::optional<std::pair<int, int>> X11Session::pointer() const
{
    auto reply = x11input::xcbReply(
        xcb_query_pointer_reply(m_input.connection(), xcb_query_pointer(m_input.connection(), m_input.root()), nullptr));
    if (!reply)
        return std::nullopt;
    return std::make_pair(int(reply->root_x), int(reply->root_y));
}

void X11Session::noteEvent(quint32 type)
{
    m_lastEventNs[type] = x11SessionNowNs();
}

bool X11Session::typeKey(int virtualKey, quint64 flags, bool keyDown)
{
    if (!m_input.hasXTest())
        return false;
    const std::optional<quint8> code = m_input.xKeyCode(quint32(virtualKey));
    if (!code)
        return false;
    xcb_connection_t *conn = m_input.connection();
    const auto fake = [conn](quint8 type, quint8 key) {
        xcb_test_fake_input(conn, type, key, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    };
    std::vector<quint8> modifiers;
    for (const auto &[flag, key] : kPostedModifiers)
        if (flags & flag)
            if (const auto modifier = m_input.xKeyCode(key))
                modifiers.push_back(*modifier);
    if (keyDown) {
        for (const quint8 modifier : modifiers)
            fake(XCB_KEY_PRESS, modifier);
        fake(XCB_KEY_PRESS, *code);
    } else {
        fake(XCB_KEY_RELEASE, *code);
        for (auto it = modifiers.rbegin(); it != modifiers.rend(); ++it)
            fake(XCB_KEY_RELEASE, *it);
    }
    xcb_flush(conn);
    return true;
}

std::vector<SessionEvent> X11Session::translateRaw(const xcb_generic_event_t *event)
{
    std::vector<SessionEvent> out;
    if ((event->response_type & 0x7f) != XCB_GE_GENERIC)
        return out;
    const auto *generic = reinterpret_cast<const xcb_ge_generic_event_t *>(event);
    if (generic->extension != m_input.xinputOpcode())
        return out;
    switch (generic->event_type) {
    case XCB_INPUT_RAW_KEY_PRESS:
    case XCB_INPUT_RAW_KEY_RELEASE: {
        const auto *raw = reinterpret_cast<const xcb_input_raw_key_press_event_t *>(event);
        const bool down = generic->event_type == XCB_INPUT_RAW_KEY_PRESS;
        const quint8 code = quint8(raw->detail);
        const quint32 key = m_input.virtualKey(code).value_or(0xFFFF);
        if (const quint64 flag = m_input.modifierFlag(code); flag && flag != SessionEvent::maskAlphaShift) {
            if (down)
                m_heldModifierKeys[code] = flag;
            else
                m_heldModifierKeys.erase(code);
            // Held: some key of that modifier is down (the other side's may still be).
            quint64 held = 0;
            for (const auto &[c, f] : m_heldModifierKeys)
                held |= f;
            m_heldFlags = (m_heldFlags & ~flag) | held;
            out.push_back(SessionEvent::key(SessionEvent::flagsChanged, key, m_heldFlags));
        } else {
            out.push_back(SessionEvent::key(down ? SessionEvent::keyDown : SessionEvent::keyUp, key, m_heldFlags));
        }
        return out;
    }
    case XCB_INPUT_RAW_BUTTON_PRESS:
    case XCB_INPUT_RAW_BUTTON_RELEASE: {
        const auto *raw = reinterpret_cast<const xcb_input_raw_button_press_event_t *>(event);
        const bool down = generic->event_type == XCB_INPUT_RAW_BUTTON_PRESS;
        const quint32 button = raw->detail;
        SessionEvent e;
        e.flags = m_heldFlags;
        if (button >= 4 && button <= 7) {
            if (!down)
                return out;
            // Wheel clicks: up and left are positive, one line each.
            e.type = SessionEvent::scrollWheel;
            const int sign = (button == 4 || button == 6) ? 1 : -1;
            e.setIntegerValue(button <= 5 ? SessionEvent::scrollWheelEventDeltaAxis1 : SessionEvent::scrollWheelEventDeltaAxis2,
                              sign);
            e.setDoubleValue(button <= 5 ? SessionEvent::scrollWheelEventFixedPtDeltaAxis1
                                         : SessionEvent::scrollWheelEventFixedPtDeltaAxis2,
                             sign);
            out.push_back(e);
            return out;
        }
        if (button < 32) {
            if (down)
                m_buttonsDown |= 1u << button;
            else
                m_buttonsDown &= ~(1u << button);
        }
        if (button == 1) {
            e.type = down ? SessionEvent::leftMouseDown : SessionEvent::leftMouseUp;
            e.setIntegerValue(SessionEvent::mouseEventButtonNumber, 0);
        } else if (button == 3) {
            e.type = down ? SessionEvent::rightMouseDown : kRightMouseUp;
            e.setIntegerValue(SessionEvent::mouseEventButtonNumber, 1);
        } else {
            e.type = down ? SessionEvent::otherMouseDown : SessionEvent::otherMouseUp;
            // Middle is 2; X's back and forward (8, 9) are 3 and 4.
            e.setIntegerValue(SessionEvent::mouseEventButtonNumber, button == 2 ? 2 : qint64(button) - 5);
        }
        out.push_back(e);
        return out;
    }
    case XCB_INPUT_RAW_MOTION: {
        SessionEvent e;
        e.flags = m_heldFlags;
        if (m_buttonsDown & (1u << 1))
            e.type = SessionEvent::leftMouseDragged;
        else if (m_buttonsDown & (1u << 3))
            e.type = kRightMouseDragged;
        else if (m_buttonsDown)
            e.type = kOtherMouseDragged;
        else
            e.type = kMouseMoved;
        out.push_back(e);
        return out;
    }
    default:
        return out;
    }
}

void X11Session::handleEvent(const xcb_generic_event_t *event)
{
    const quint8 type = event->response_type & 0x7f;
    if (type == XCB_GE_GENERIC) {
        for (const SessionEvent &e : translateRaw(event)) {
            if (e.type == SessionEvent::leftMouseDown) {
                m_lastPointer = pointer();
                m_rawMotionSinceLook = false;
                m_dragPoll->start();
            } else if (e.type == SessionEvent::leftMouseDragged) {
                m_rawMotionSinceLook = true;
            } else if (e.type == SessionEvent::leftMouseUp) {
                // The last stretch before the release counts, however the pointer got there.
                m_dragPoll->stop();
                pollDrag();
                m_lastPointer.reset();
            }
            noteEvent(e.type);
            deliverListen(e);
        }
        return;
    }
    if (type == XCB_FOCUS_OUT && !(event->response_type & 0x80)) {
        // The root loses the focus it had as our grab window: the grab is over. Our own ungrab
        // does this too, and one from before the current grab may still be on its way: only an
        // event the server made after it took the current grab counts.
        const auto *focus = reinterpret_cast<const xcb_focus_out_event_t *>(event);
        const bool sinceGrab = quint16(focus->sequence - quint16(m_grabSequence)) < 0x8000;
        if (focus->event == m_input.root() && focus->mode == XCB_NOTIFY_MODE_UNGRAB && m_grabTap && m_grabHeld.load() &&
            sinceGrab) {
            m_grabHeld.store(false);
            wakeWatchdog();
            grabEnded(QStringLiteral("Klavye bırakıldı: sunucu tutuşu bitirdi (odak gitti)"));
        }
        return;
    }
    if ((type != XCB_KEY_PRESS && type != XCB_KEY_RELEASE) || !m_grabTap)
        return;
    // The grabbed keyboard's own events: the state is the modifiers before this key.
    const auto *key = reinterpret_cast<const xcb_key_press_event_t *>(event);
    const bool down = type == XCB_KEY_PRESS;
    m_lastKeyNs.store(x11SessionNowNs());
    const quint32 virtualKey = m_input.virtualKey(key->detail).value_or(0xFFFF);
    quint64 flags = X11Input::eventFlags(key->state);
    if (const quint64 flag = m_input.modifierFlag(key->detail); flag && flag != SessionEvent::maskAlphaShift) {
        flags = down ? (flags | flag) : (flags & ~flag);
        deliverGrabbed(SessionEvent::key(SessionEvent::flagsChanged, virtualKey, flags));
        return;
    }
    deliverGrabbed(SessionEvent::key(down ? SessionEvent::keyDown : SessionEvent::keyUp, virtualKey, flags));
}

void X11Session::pollDrag()
{
    if (!m_lastPointer)
        return;
    const auto now = pointer();
    if (!now || *now == *m_lastPointer) {
        m_rawMotionSinceLook = false;
        return;
    }
    m_lastPointer = now;
    if (std::exchange(m_rawMotionSinceLook, false))
        return; // raw motion has told of it already
    SessionEvent dragged;
    dragged.type = SessionEvent::leftMouseDragged;
    dragged.flags = m_heldFlags;
    noteEvent(dragged.type);
    deliverListen(dragged);
}

void X11Session::deliverListen(const SessionEvent &event)
{
    QPointer<X11Session> self(this);
    for (Tap *tap : std::vector<Tap *>(m_taps)) {
        if (!self)
            return;
        if (tap->listenOnly && std::find(m_taps.begin(), m_taps.end(), tap) != m_taps.end() && tap->hears(event.type)) {
            Callback callback = tap->callback;
            callback(event.type, event);
        }
    }
    for (Monitor *monitor : std::vector<Monitor *>(m_monitors)) {
        if (!self)
            return;
        if (std::find(m_monitors.begin(), m_monitors.end(), monitor) != m_monitors.end() &&
            (monitor->mask & maskBit(event.type))) {
            MonitorHandler handler = monitor->handler;
            handler(event);
        }
    }
}

void X11Session::deliverGrabbed(const SessionEvent &event)
{
    Tap *tap = m_grabTap;
    if (!tap || !tap->hears(event.type))
        return;
    // Held for the whole callback: it may invalidate the tap.
    Callback callback = tap->callback;
    callback(event.type, event);
}
