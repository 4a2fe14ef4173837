#include "platform/x11/X11HotKeys.h"

#include "platform/Dispatch.h"
#include "platform/Log.h"
#include "platform/x11/X11Desktop.h"
#include "platform/x11/X11Input.h"
#include "platform/x11/X11InputXcb.h"

#include <QObject>
#include <vector>


namespace {

// The lock modifiers a grab must also hold under.
QList<quint16> lockVariants(quint16 numLock)
{
    return {0, XCB_MOD_MASK_LOCK, numLock, quint16(XCB_MOD_MASK_LOCK | numLock)};
}

} // namespace

X11HotKeys::X11HotKeys(X11Input &input)
    : m_input(input)
{
    m_listener = m_input.addListener([this](const xcb_generic_event_t *event) { handleEvent(event); });
    QObject::connect(&m_input, &X11Input::keymapChanged, &m_input, [this] { regrabAll(); });
    xcb_connection_t *conn = m_input.connection();
    // The server repeats a held key as release and press pairs, so a key held a little long (or
    // a slow sender's press) would act again and again; detectable, a repeat is a press without
    // the release, and the held key is known.
    const quint32 detectable = XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT;
    xcb_discard_reply(conn, xcb_xkb_per_client_flags(conn, XCB_XKB_ID_USE_CORE_KBD, detectable, detectable, 0, 0, 0)
                                .sequence);
    xcb_flush(conn);
}

void X11HotKeys::setHoldersChangedHandler(std::function<void()> holdersChanged)
{
    m_holdersChanged = std::move(holdersChanged);
}

void X11HotKeys::followWindowManager(X11Desktop &desktop)
{
    // The desktop's reader hears the root on its own thread and tells only of the window
    // manager's changes: other programs' windows coming and going never wake this thread for it.
    QObject::disconnect(m_windowManagerChanged);
    m_windowManagerChanged = QObject::connect(&desktop, &X11Desktop::windowManagerChanged, &m_input, [this] {
        if (m_holdersChanged) {
            const auto holdersChanged = m_holdersChanged;
            holdersChanged();
        }
    });
}

X11HotKeys::~X11HotKeys()
{
    QObject::disconnect(m_windowManagerChanged);
    m_alive.reset();
    if (m_batchesOut > 0)
        m_input.setWatching(true);
    m_input.removeListener(m_listener);
    for (auto &[ref, registration] : m_registrations)
        ungrab(registration);
    xcb_flush(m_input.connection());
}

void X11HotKeys::installHandler(std::function<int(HotKeyID)> handler)
{
    m_handler = std::move(handler);
}

bool X11HotKeys::grab(Registration &registration)
{
    const std::optional<quint8> code = m_input.xKeyCode(registration.keyCode);
    if (!code)
        return false;
    return finishGrab(registration, *code, sendGrab(registration, *code));
}

QList<xcb_void_cookie_t> X11HotKeys::sendGrab(const Registration &registration, quint8 code)
{
    xcb_connection_t *conn = m_input.connection();
    const quint16 mods = X11Input::xModifiers(registration.modifiers);
    QList<xcb_void_cookie_t> cookies;
    for (const quint16 lock : lockVariants(m_input.numLockMask()))
        cookies.append(xcb_grab_key_checked(conn, 1, m_input.root(), quint16(mods | lock), code,
                                            XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    return cookies;
}

bool X11HotKeys::finishGrab(Registration &registration, quint8 code, const QList<xcb_void_cookie_t> &cookies)
{
    xcb_connection_t *conn = m_input.connection();
    const quint16 mods = X11Input::xModifiers(registration.modifiers);
    const quint16 numLock = m_input.numLockMask();
    bool refused = false;
    for (const xcb_void_cookie_t cookie : cookies)
        if (xcb_generic_error_t *error = xcb_request_check(conn, cookie)) {
            refused = true;
            std::free(error);
        }
    if (refused) {
        // Some variants may have been ours; a half-held shortcut would fire only with a lock on.
        for (const quint16 lock : lockVariants(numLock))
            xcb_ungrab_key(conn, code, m_input.root(), quint16(mods | lock));
        xcb_flush(conn);
        return false;
    }
    registration.xKeyCode = code;
    registration.numLock = numLock;
    return true;
}

int X11HotKeys::refusalBeforeAsking(quint32 keyCode, quint32 modifiers) const
{
    for (const auto &[other, registration] : m_registrations)
        if (registration.keyCode == keyCode && registration.modifiers == modifiers)
            return eventHotKeyExistsErr;
    if (!m_input.xKeyCode(keyCode))
        return eventHotKeyInvalidErr;
    return noErr;
}

std::vector<X11HotKeys::Asked> X11HotKeys::askFor(const QList<Wanted> &wanted, QList<std::pair<int, Ref>> &results,
                                                  xcb_get_input_focus_cookie_t &last)
{
    results = QList<std::pair<int, Ref>>(wanted.size(), {noErr, 0});
    std::vector<Asked> asked;
    for (qsizetype i = 0; i < wanted.size(); ++i) {
        const Wanted &w = wanted[i];
        bool twice = false; // the same keys earlier in this batch
        for (const Asked &a : asked)
            twice = twice || (a.registration.keyCode == w.keyCode && a.registration.modifiers == w.modifiers);
        const int status = twice ? eventHotKeyExistsErr : refusalBeforeAsking(w.keyCode, w.modifiers);
        if (status != noErr) {
            results[i].first = status;
            continue;
        }
        Registration registration{w.keyCode, w.modifiers, w.id, std::nullopt};
        const quint8 code = *m_input.xKeyCode(w.keyCode);
        asked.push_back({i, registration, code, sendGrab(registration, code)});
    }
    if (!asked.empty()) {
        // One round trip answers every grab sent: the errors come before this reply, so judging
        // them afterwards waits for nothing more.
        xcb_connection_t *conn = m_input.connection();
        last = xcb_get_input_focus(conn);
        xcb_flush(conn);
    }
    return asked;
}

void X11HotKeys::judge(std::vector<Asked> &asked, QList<std::pair<int, Ref>> &results)
{
    for (Asked &a : asked) {
        if (!finishGrab(a.registration, a.code, a.cookies)) {
            results[a.index].first = eventHotKeyExistsErr;
            continue;
        }
        // The same keys may have been registered while the answers were on their way.
        if (refusalBeforeAsking(a.registration.keyCode, a.registration.modifiers) != noErr) {
            ungrab(a.registration);
            results[a.index].first = eventHotKeyExistsErr;
            continue;
        }
        const Ref made = m_nextRef++;
        m_registrations.emplace(made, a.registration);
        results[a.index].second = made;
    }
    xcb_flush(m_input.connection());
}

QList<std::pair<int, HotKeyRegistrar::Ref>> X11HotKeys::registerHotKeys(const QList<Wanted> &wanted)
{
    QList<std::pair<int, Ref>> results;
    xcb_get_input_focus_cookie_t last{};
    std::vector<Asked> asked = askFor(wanted, results, last);
    if (asked.empty())
        return results;
    xcb_connection_t *conn = m_input.connection();
    std::free(xcb_get_input_focus_reply(conn, last, nullptr));
    judge(asked, results);
    return results;
}

void X11HotKeys::registerHotKeysThen(const QList<Wanted> &wanted, Answered done)
{
    QList<std::pair<int, Ref>> results;
    xcb_get_input_focus_cookie_t last{};
    std::vector<Asked> asked = askFor(wanted, results, last);
    if (asked.empty()) {
        done(results);
        return;
    }
    // The server sends each refusal as it comes to it, and a reader woken by the first would be
    // woken again for every one after (a retry of a few held keys woke the program 25 times).
    // The answers are read once, a moment later, when they are all there; meanwhile the
    // connection's other events wait in the socket, a key press among them for that long.
    if (m_batchesOut++ == 0)
        m_input.setWatching(false);
    const std::weak_ptr<bool> alive = m_alive;
    Dispatch::mainAfter(&m_input, answersSettleSeconds,
                        [this, alive, asked = std::move(asked), results = std::move(results), last,
                         done = std::move(done)]() mutable {
                            if (alive.expired())
                                return;
                            xcb_connection_t *conn = m_input.connection();
                            std::free(xcb_get_input_focus_reply(conn, last, nullptr));
                            judge(asked, results);
                            if (--m_batchesOut == 0)
                                m_input.setWatching(true);
                            done(results);
                            // What came meanwhile may have been read with the answers: into
                            // xcb's queue, where the socket no longer tells of it.
                            if (!alive.expired())
                                m_input.dispatchPending();
                        });
}

void X11HotKeys::ungrab(Registration &registration)
{
    if (!registration.xKeyCode)
        return;
    const quint16 mods = X11Input::xModifiers(registration.modifiers);
    for (const quint16 lock : lockVariants(registration.numLock))
        xcb_ungrab_key(m_input.connection(), *registration.xKeyCode, m_input.root(), quint16(mods | lock));
    registration.xKeyCode.reset();
}

int X11HotKeys::registerHotKey(quint32 keyCode, quint32 modifiers, HotKeyID id, Ref *ref)
{
    if (ref)
        *ref = 0;
    if (const int refusal = refusalBeforeAsking(keyCode, modifiers); refusal != noErr)
        return refusal;
    Registration registration{keyCode, modifiers, id, std::nullopt};
    if (!grab(registration))
        return eventHotKeyExistsErr;
    xcb_flush(m_input.connection());
    const Ref made = m_nextRef++;
    m_registrations.emplace(made, registration);
    if (ref)
        *ref = made;
    return noErr;
}

int X11HotKeys::unregisterHotKey(Ref ref)
{
    const auto it = m_registrations.find(ref);
    if (it == m_registrations.end())
        return eventHotKeyInvalidErr;
    ungrab(it->second);
    xcb_flush(m_input.connection());
    m_registrations.erase(it);
    return noErr;
}

int X11HotKeys::liveGrabs() const
{
    int live = 0;
    for (const auto &[ref, registration] : m_registrations)
        live += registration.xKeyCode.has_value();
    return live;
}

void X11HotKeys::regrabAll()
{
    // The server announces a keymap also when only the keyboard that types changed (another
    // device, or XTEST after a real keyboard), most often the same one: a grab whose key and Num
    // Lock stay where they were is kept, or a shortcut pressed between letting go and taking again
    // would be lost.
    std::vector<Registration *> moved, kept;
    for (auto &[ref, registration] : m_registrations) {
        const bool stays = registration.xKeyCode && m_input.xKeyCode(registration.keyCode) == registration.xKeyCode
                           && m_input.numLockMask() == registration.numLock;
        (stays ? kept : moved).push_back(&registration);
    }
    if (moved.empty())
        return;
    // The old key codes were grabbed under the old keymap; let go of those that moved before
    // taking their new ones, or a key that moved would collide with itself. A kept grab on a key
    // that one of them let go of is taken again.
    for (Registration *registration : moved) {
        for (Registration *other : kept)
            if (other->xKeyCode == registration->xKeyCode && other->modifiers == registration->modifiers)
                other->xKeyCode.reset();
        ungrab(*registration);
    }
    m_held.clear();
    for (Registration *registration : kept)
        if (!registration->xKeyCode)
            moved.push_back(registration);
    for (Registration *registration : moved)
        if (!grab(*registration))
            Log::error(QStringLiteral("x11"), QStringLiteral("Kısayol yeni klavye düzeninde yeniden alınamadı: tuş %1, değiştiriciler %2")
                           .arg(registration->keyCode)
                           .arg(registration->modifiers));
    xcb_flush(m_input.connection());
}

void X11HotKeys::handleEvent(const xcb_generic_event_t *event)
{
    if ((event->response_type & 0x7f) == XCB_KEY_RELEASE) {
        m_held.erase(reinterpret_cast<const xcb_key_release_event_t *>(event)->detail);
        return;
    }
    if ((event->response_type & 0x7f) != XCB_KEY_PRESS || m_input.keyboardGrabbed())
        return;
    const auto *press = reinterpret_cast<const xcb_key_press_event_t *>(event);
    const quint16 lockMask = quint16(XCB_MOD_MASK_LOCK | m_input.numLockMask());
    const quint16 held = quint16(press->state & 0xff & ~lockMask);
    for (const auto &[ref, registration] : m_registrations) {
        if (registration.xKeyCode != press->detail || X11Input::xModifiers(registration.modifiers) != held)
            continue;
        // One press, one action: the server's repeats of a held key are not new presses.
        if (!m_held.insert(press->detail).second) {
            ++m_repeatsIgnored;
            return;
        }
        if (m_handler) {
            // A copy: the handler may register or unregister hot keys.
            const auto handler = m_handler;
            handler(registration.id);
        }
        return;
    }
}
