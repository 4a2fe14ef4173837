#include "platform/x11/X11DesktopState.h"

#include "platform/ReadWatch.h"
#include "platform/x11/X11DesktopParts.h"

#include <QDeadlineTimer>

using namespace X11DesktopParts;

// --- opening ---

X11DesktopState::X11DesktopState() : m_watch(std::make_unique<ReadWatch>())
{
    m_burstEnd.setSingleShot(true);
    m_burstEnd.setTimerType(Qt::PreciseTimer);
    m_burstEnd.setInterval(burstMs);
    connect(&m_burstEnd, &QTimer::timeout, this, [this] {
        pump();
        if (!m_failed)
            m_watch->setWatched(m_x->fileDescriptor(), true);
        if (m_structural)
            Q_EMIT changed();
    });
    m_announceSoon.setSingleShot(true);
    m_announceSoon.setInterval(0);
    connect(&m_announceSoon, &QTimer::timeout, this, &X11DesktopState::changed);
}

X11DesktopState::~X11DesktopState() = default;

std::unique_ptr<X11DesktopState> X11DesktopState::open(QString *why, const QByteArray &display)
{
    std::unique_ptr<X11DesktopState> state(new X11DesktopState);
    state->m_list = X11WindowList::open(why, display);
    if (!state->m_list)
        return nullptr;
    state->m_list->setGatherAnswers(true);
    state->m_x = &state->m_list->connection();
    state->m_atoms = &state->m_list->atoms();
    state->m_wmName = state->m_list->windowManagerName();
    return state;
}

void X11DesktopState::listen()
{
    xcb_connection_t *c = m_x->get();
    const xcb_window_t root = m_x->root();
    // Events: the root's properties (client list, active window, work area) and its children's
    // geometry (frames move and stack).
    const uint32_t rootEvents = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &rootEvents);
    // A window of our own, never mapped, whose property changes give us the server's time.
    m_ownWindow = xcb_generate_id(c);
    const uint32_t ownEvents = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(c, XCB_COPY_FROM_PARENT, m_ownWindow, root, -1, -1, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &ownEvents);
    xcb_flush(c);
    // Their properties (title, state, desktop) change without the root hearing of it.
    m_list->setClientEvents(XCB_EVENT_MASK_PROPERTY_CHANGE);

    refresh();
    m_watch->add(m_x->fileDescriptor(), [this] { onReadable(); });
}

// --- events ---

void X11DesktopState::pump() const
{
    if (m_failed)
        return;
    xcb_connection_t *c = m_x->get();
    while (xcb_generic_event_t *event = xcb_poll_for_event(c)) {
        handleEvent(event);
        std::free(event);
    }
    if (xcb_connection_has_error(c)) {
        m_failed = true;
        m_watch->setWatched(m_x->fileDescriptor(), false);
    }
}

void X11DesktopState::drainQueued() const
{
    // Replies we waited for may have brought events along, which the descriptor will not tell of
    // again: read them now, and announce what they changed on the next turn of the event loop.
    if (m_failed)
        return;
    while (xcb_generic_event_t *event = xcb_poll_for_queued_event(m_x->get())) {
        handleEvent(event);
        std::free(event);
    }
    if (m_structural)
        scheduleAnnounce();
}

void X11DesktopState::handleEvent(const void *raw) const
{
    const auto *event = static_cast<const xcb_generic_event_t *>(raw);
    const Atoms &a = *m_atoms;
    switch (event->response_type & 0x7F) {
    case XCB_PROPERTY_NOTIFY: {
        const auto *e = reinterpret_cast<const xcb_property_notify_event_t *>(event);
        m_lastTime = e->time;
        if (e->window == m_ownWindow) {
            if (e->atom == a.stamp) {
                m_stampSeen = e->time;
                m_stampArrived = true;
            }
            return;
        }
        if (e->window == m_x->root()) {
            m_burst = true;
            if (e->atom == a.ewmh._NET_SUPPORTING_WM_CHECK)
                noteWindowManagerChange();
            if (e->atom == a.ewmh._NET_CLIENT_LIST_STACKING || e->atom == a.ewmh._NET_CLIENT_LIST ||
                e->atom == a.ewmh._NET_ACTIVE_WINDOW)
                m_structural = true;
            m_dirty = true;
            return;
        }
        // A client's own properties: only those read here make the state old (not, say, the
        // user time a toolkit sets at every key press).
        if (e->atom == a.ewmh._NET_WM_NAME || e->atom == XCB_ATOM_WM_NAME ||
            e->atom == a.ewmh._NET_WM_STATE || e->atom == a.ewmh._NET_WM_DESKTOP ||
            e->atom == a.ewmh._NET_FRAME_EXTENTS || e->atom == a.ewmh._NET_WM_PID ||
            e->atom == XCB_ATOM_WM_CLASS || e->atom == a.ewmh._NET_WM_WINDOW_TYPE ||
            e->atom == a.ewmh.WM_PROTOCOLS || e->atom == a.opacity ||
            e->atom == a.ewmh._NET_WM_STRUT_PARTIAL || e->atom == a.ewmh._NET_WM_STRUT ||
            e->atom == XCB_ATOM_WM_TRANSIENT_FOR) {
            m_dirty = true;
            m_changedClients.insert(e->window);
            m_lastClientChange.start();
        }
        return;
    }
    case XCB_CONFIGURE_NOTIFY: {
        const auto *e = reinterpret_cast<const xcb_configure_notify_event_t *>(event);
        m_burst = m_burst || !e->override_redirect;
        ++m_configureCount;
        if (!e->override_redirect)
            m_configured.insert(e->window, m_configureCount);
        m_lastConfigure.start();
        m_dirty = true;
        return;
    }
    case XCB_DESTROY_NOTIFY: {
        m_burst = true;
        const xcb_window_t gone = reinterpret_cast<const xcb_destroy_notify_event_t *>(event)->window;
        // The window manager's check window goes when it exits or dies (an id is soon given
        // again, to its successor's among others: only the event tells).
        if (gone != XCB_WINDOW_NONE && gone == m_list->windowManagerCheck() && m_wmRunning)
            noteWindowManagerChange();
        m_popups.remove(gone);
        m_created.remove(gone);
        m_configured.remove(gone);
        m_list->forgetHeard(gone);
        // Only the frames this window was, or was in, are to be found again.
        QHash<quint32, quint32> &frames = m_list->frames();
        for (auto it = frames.begin(); it != frames.end();) {
            if (it.key() != gone && it.value() != gone) {
                ++it;
                continue;
            }
            m_changedClients.insert(it.key()); // unmanaged: whatever has its id next is read anew
            m_list->forgetHeard(it.key());
            it = frames.erase(it);
        }
        m_dirty = true;
        return;
    }
    case XCB_REPARENT_NOTIFY: {
        m_burst = true;
        const xcb_window_t moved = reinterpret_cast<const xcb_reparent_notify_event_t *>(event)->window;
        m_list->frames().remove(moved);
        m_changedClients.insert(moved);
        m_dirty = true;
        return;
    }
    case XCB_MAP_NOTIFY: {
        // Menus, tooltips and panels (ours among them) are never managed windows: showing and
        // hiding them changes nothing read here. A managed window's showing also changes the
        // client list or its state, which say so themselves.
        const auto *e = reinterpret_cast<const xcb_map_notify_event_t *>(event);
        if (e->override_redirect) {
            m_popups.insert(e->window);
            return;
        }
        m_popups.remove(e->window);
        m_burst = true;
        m_dirty = true;
        return;
    }
    case XCB_UNMAP_NOTIFY:
        if (m_popups.contains(reinterpret_cast<const xcb_unmap_notify_event_t *>(event)->window))
            return;
        m_burst = true;
        m_dirty = true;
        return;
    case XCB_CREATE_NOTIFY: {
        const auto *e = reinterpret_cast<const xcb_create_notify_event_t *>(event);
        if (e->override_redirect)
            return;
        m_burst = true;
        // Perhaps a client soon (or a frame): asked for with the next read's root requests.
        if (m_created.size() < maxExpectedNew)
            m_created.insert(e->window);
        return;
    }
    default:
        return;
    }
}

void X11DesktopState::noteWindowManagerChange() const
{
    ++m_wmChanges;
    m_wmDirty = true;
    m_dirty = true;
    m_structural = true;
}

void X11DesktopState::onReadable()
{
    m_burst = false;
    pump();
    if (m_failed || !m_burst) {
        if (m_structural)
            Q_EMIT changed();
        return;
    }
    // A window's coming or going is a burst of the window manager's events, spread over many
    // writes: the socket is left alone for the rest of the burst, which is then read in one go,
    // with one reading of the state and one announcement for all of it. Whoever asks meanwhile
    // reads the socket itself (ensureCurrent), so nothing is answered from an old state.
    m_watch->setWatched(m_x->fileDescriptor(), false);
    m_announceSoon.stop(); // the burst's end announces
    m_burstEnd.start();
}

void X11DesktopState::scheduleAnnounce() const
{
    if (!m_burstEnd.isActive() && !m_announceSoon.isActive())
        m_announceSoon.start();
}

void X11DesktopState::markAnnounced()
{
    m_structural = false;
    // Nothing heard since the read that was told of: an announcement asked for meanwhile (by the
    // read itself) would tell nothing new.
    if (!m_dirty)
        m_announceSoon.stop();
}

void X11DesktopState::ensureCurrent() const
{
    pump();
    if (m_dirty || m_structural)
        const_cast<X11DesktopState *>(this)->refresh();
}

bool X11DesktopState::waitFor(const std::function<bool()> &done, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (true) {
        pump();
        if (done())
            return true;
        if (deadline.hasExpired() || m_failed)
            return false;
        waitReadable(m_x->fileDescriptor(), int(std::min<qint64>(deadline.remainingTime(), 20)));
    }
}

quint32 X11DesktopState::timestamp()
{
    // The server's time now: a change to a property of our own window reports it.
    xcb_connection_t *c = m_x->get();
    m_stampArrived = false;
    const char zero = 0;
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, m_ownWindow, m_atoms->stamp, XCB_ATOM_STRING, 8, 0, &zero);
    xcb_flush(c);
    if (waitFor([this] { return m_stampArrived; }, 1000))
        return m_stampSeen;
    return m_lastTime ? m_lastTime : XCB_CURRENT_TIME;
}

bool X11DesktopState::configuredSince(quint32 client, int configures) const
{
    const quint32 frame = m_list->frames().value(client, client);
    return m_configured.value(frame, -1) > configures || m_configured.value(client, -1) > configures;
}

bool X11DesktopState::quietFor(int ms) const
{
    return (!m_lastConfigure.isValid() || m_lastConfigure.elapsed() > ms)
           && (!m_lastClientChange.isValid() || m_lastClientChange.elapsed() > ms);
}

const X11DesktopState::Window *X11DesktopState::find(quint32 id) const
{
    for (const Window &w : m_state.windows) {
        if (w.id == id)
            return &w;
    }
    return nullptr;
}

QSet<quint32> X11DesktopState::withdrawn(const QList<quint32> &ids) const
{
    QSet<quint32> out;
    if (ids.isEmpty() || m_failed)
        return out;
    xcb_connection_t *c = m_x->get();
    struct Asked
    {
        quint32 id;
        xcb_get_window_attributes_cookie_t attributes;
        xcb_get_property_cookie_t state;
    };
    QList<Asked> asked;
    for (quint32 id : ids)
        asked.append({id, xcb_get_window_attributes(c, id),
                      xcb_get_property(c, 0, id, m_atoms->wmState, m_atoms->wmState, 0, 2)});
    for (const Asked &k : std::as_const(asked)) {
        auto attributes = xcbReply(xcb_get_window_attributes_reply(c, k.attributes, nullptr));
        auto state = xcbReply(xcb_get_property_reply(c, k.state, nullptr));
        if (!attributes) {
            out.insert(k.id); // destroyed
            continue;
        }
        if (attributes->map_state != XCB_MAP_STATE_UNMAPPED)
            continue;
        // Unmapped: withdrawn, unless the window manager still calls it normal or iconic.
        const std::optional<quint32> wmState = cardinalOf(state.get());
        if (!wmState || *wmState == 0)
            out.insert(k.id);
    }
    drainQueued();
    return out;
}

// --- taking in what was read ---

void X11DesktopState::refresh()
{
    const bool structural = m_structural;
    m_dirty = false;
    m_structural = false;
    if (m_failed)
        return;
    // Without a window manager the next one is looked for at every read: it may have named
    // itself before its check window did.
    if (m_wmDirty || !m_wmRunning) {
        m_wmDirty = false;
        const bool was = m_wmRunning;
        m_wmRunning = m_list->readWindowManager();
        if (m_wmRunning != was)
            ++m_wmChanges;
        if (m_wmRunning)
            m_wmName = m_list->windowManagerName();
    }
    QList<quint32> expected(m_created.cbegin(), m_created.cend());
    m_created.clear();
    // A window heard since before its last read, and silent since, is as that read found it.
    QSet<quint32> unchanged;
    for (const Window &w : m_state.windows) {
        expected.append(w.id);
        if (m_heardSinceRead.contains(w.id) && !m_changedClients.contains(w.id))
            unchanged.insert(w.id);
    }
    m_changedClients.clear();
    State state = m_list->read(expected, unchanged);
    m_heardSinceRead = m_list->clientsHeard();
    adopt(std::move(state), structural);
}

void X11DesktopState::adopt(State state, bool structural)
{
    xcb_connection_t *c = m_x->get();
    const quint32 previousActive = m_state.active;
    m_state = std::move(state);
    if (structural)
        m_structural = true; // the announcement still has to hear of it
    Q_EMIT adopted(previousActive);
    // After the listeners: a request of theirs (a new application's icon) goes out with these.
    xcb_flush(c);
    drainQueued();
}
