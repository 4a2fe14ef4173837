#include "platform/x11/X11DesktopState.h"

#include "platform/ReadWatch.h"
#include "platform/x11/X11DesktopParts.h"

#include <QDeadlineTimer>
#include <QScopeGuard>

#include <cerrno>
#include <pthread.h>

#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <unistd.h>

using namespace X11DesktopParts;

namespace {

void signalFd(int fd)
{
    const quint64 one = 1;
    [[maybe_unused]] const ssize_t written = ::write(fd, &one, sizeof one);
}

void clearFd(int fd)
{
    quint64 count = 0;
    [[maybe_unused]] const ssize_t read = ::read(fd, &count, sizeof count);
}

bool bytesWaiting(int fd)
{
    int count = 0;
    return ::ioctl(fd, FIONREAD, &count) == 0 && count > 0;
}

std::mutex g_hookLock;
std::function<void(const X11WindowList::State &)> g_afterReaderRead;

void afterReaderRead(const X11WindowList::State &state)
{
    std::function<void(const X11WindowList::State &)> hook;
    {
        const std::lock_guard lock(g_hookLock);
        hook = g_afterReaderRead;
    }
    if (hook)
        hook(state);
}

} // namespace

// --- opening ---

X11DesktopState::X11DesktopState() : m_watch(std::make_unique<ReadWatch>())
{
    m_announceSoon.setSingleShot(true);
    m_announceSoon.setInterval(0);
    connect(&m_announceSoon, &QTimer::timeout, this, &X11DesktopState::changed);
}

X11DesktopState::~X11DesktopState()
{
    stopReader();
}

void X11DesktopState::stopReader()
{
    if (m_reader.joinable()) {
        signalFd(m_stopFd);
        m_reader.join();
    }
    for (int *fd : {&m_stopFd, &m_heardFd, &m_kickFd}) {
        if (*fd >= 0)
            ::close(*fd);
        *fd = -1;
    }
}

std::unique_ptr<X11DesktopState> X11DesktopState::open(QString *why, const QByteArray &display)
{
    std::unique_ptr<X11DesktopState> state(new X11DesktopState);
    state->m_list = X11WindowList::open(why, display);
    if (!state->m_list)
        return nullptr;
    state->m_x = &state->m_list->connection();
    state->m_atoms = &state->m_list->atoms();
    state->m_wmName = state->m_list->windowManagerName();
    state->m_idMask = xcb_get_setup(state->m_x->get())->resource_id_mask;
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
    m_stopFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    m_heardFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    const int kick = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (m_stopFd >= 0 && m_heardFd >= 0 && kick >= 0) {
        m_kickFd = kick;
        m_reader = std::thread([this] { runReader(); });
    } else if (kick >= 0) {
        ::close(kick);
    }
}

// --- events ---

int X11DesktopState::pumpLocked(bool fromSocket) const
{
    if (m_failed)
        return 0;
    xcb_connection_t *c = m_x->get();
    int count = 0;
    while (xcb_generic_event_t *event = fromSocket ? xcb_poll_for_event(c) : xcb_poll_for_queued_event(c)) {
        handleEvent(event);
        std::free(event);
        ++count;
    }
    if (xcb_connection_has_error(c))
        m_failed = true;
    return count;
}

void X11DesktopState::drainQueued() const
{
    // Replies we waited for may have brought events along, which the descriptor will not tell of
    // again: read them now.
    handOn(false);
}

void X11DesktopState::handOn(bool fromSocket) const
{
    // A window's coming or going among the events is the reader's to read and tell of, as if it
    // had heard it itself; anything else the listeners are to hear of is announced on the next
    // turn of the event loop.
    if (m_failed)
        return;
    bool announce = false, handOver = false;
    {
        const std::lock_guard lock(m_lock);
        const bool burst = m_burst;
        m_burst = false;
        pumpLocked(fromSocket);
        handOver = m_burst && m_kickFd >= 0;
        m_handedOver = m_handedOver || handOver;
        m_burst = burst || m_burst;
        announce = !handOver && (m_structural || m_unannounced) && m_burstsPending == 0;
    }
    if (handOver)
        signalFd(m_kickFd);
    if (announce)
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
        // Its id may soon be another client's window: what the last read found is not that one's.
        m_changedClients.insert(gone);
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
        // The window manager's own windows (its frames) are made on its connection, so their
        // ids share its check window's: never a client, not asked for whole ahead.
        const quint32 manager = m_list->windowManagerCheck();
        if (manager != 0 && ((e->window ^ manager) & ~m_idMask) == 0)
            return;
        // Perhaps a client soon: asked for with the next read's root requests.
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

void X11DesktopState::runReader()
{
    pthread_setname_np(pthread_self(), "X11WindowList");
    xcb_connection_t *c = m_x->get();
    const int xfd = m_x->fileDescriptor();
    bool burst = false; // the answers of the last read brought a burst's first events along
    bool recheck = false; // another thread was reading the socket: look again without waiting
    while (true) {
        if (!burst) {
            pollfd fds[3]{{m_stopFd, POLLIN, 0}, {xfd, POLLIN, 0}, {m_kickFd, POLLIN, 0}};
            if (::poll(fds, 3, recheck ? 0 : -1) < 0 && errno != EINTR)
                return;
            recheck = false;
            if (fds[0].revents)
                return;
            if (fds[2].revents)
                clearFd(m_kickFd);
            bool announce = false;
            int heard = 0;
            {
                const std::lock_guard lock(m_lock);
                const bool wasStructural = m_structural;
                m_burst = false;
                heard = pumpLocked();
                burst = (m_burst || m_handedOver) && !m_failed;
                m_handedOver = false;
                announce = m_structural && !wasStructural;
                m_burstsPending += burst ? 1 : 0;
            }
            if (m_waiting > 0)
                signalFd(m_heardFd);
            if (m_failed) {
                QMetaObject::invokeMethod(this, [this] { Q_EMIT changed(); }, Qt::QueuedConnection);
                return;
            }
            if (!burst) {
                // Nothing of a window's coming or going: a client's own property, say, which the
                // next one who asks reads. Only a change the listeners are to hear of wakes them.
                if (announce)
                    QMetaObject::invokeMethod(this, [this] { scheduleAnnounce(); }, Qt::QueuedConnection);
                // Readable, yet nothing was read: this object's thread waits for a reply and
                // xcb leaves the socket to it. Polling it again at once would spin until that
                // thread has read; what it reads is handed over, or taken from the queue here.
                if (heard == 0 && (fds[1].revents & POLLIN) && bytesWaiting(xfd)) {
                    pollfd wake[2]{{m_stopFd, POLLIN, 0}, {m_kickFd, POLLIN, 0}};
                    ::poll(wake, 2, readerBackOffMs);
                    recheck = true;
                }
                continue;
            }
        }
        // A window's coming or going is a burst of the window manager's events, spread over many
        // writes: the socket is left alone for the rest of the burst, which is then read in one
        // go, with one reading of the state and one update for all of it.
        pollfd stop{m_stopFd, POLLIN, 0};
        if (::poll(&stop, 1, burstMs) > 0)
            return;
        Update update;
        bool read = false, tell = false;
        {
            const std::lock_guard lock(m_lock);
            m_list->setGatherAnswers(true);
            read = readLocked(update);
            m_handedOver = false; // what was handed over meanwhile was read with the rest
            m_list->setGatherAnswers(false);
            update.announce = update.structural;
            // The read is there for whoever asks before anyone is woken: one woken before would
            // be answered with the list from before.
            if (read)
                m_inFlight = update;
            if (!read) {
                // Whoever asked meanwhile read it; its telling waited for this burst.
                --m_burstsPending;
                tell = m_burstsPending == 0 && m_unannounced;
            }
            // Events the answers brought along, which the descriptor will not tell of again.
            m_burst = false;
            pumpLocked(false);
            burst = m_burst && !m_failed;
            m_burstsPending += burst ? 1 : 0;
        }
        xcb_flush(c);
        if (m_waiting > 0)
            signalFd(m_heardFd);
        if (read)
            afterReaderRead(update.state);
        if (tell) {
            const auto tellIfStill = [this] {
                if (m_unannounced)
                    scheduleAnnounce();
            };
            QMetaObject::invokeMethod(this, tellIfStill, Qt::QueuedConnection);
        }
        if (read)
            QMetaObject::invokeMethod(this, [this, update = std::move(update)]() mutable { take(std::move(update)); },
                                      Qt::QueuedConnection);
    }
}

void X11DesktopState::take(Update update)
{
    {
        const std::lock_guard lock(m_lock);
        --m_burstsPending;
        if (m_inFlight && m_inFlight->read <= update.read)
            m_inFlight.reset();
    }
    // A read made here since (someone asked) is newer.
    if (update.read <= m_adoptedRead) {
        if (update.structural || m_unannounced)
            scheduleAnnounce();
        return;
    }
    ++m_updatesTaken;
    const bool announce = update.announce || m_unannounced;
    adopt(std::move(update));
    if (announce) {
        m_announceSoon.stop();
        m_announcingUpdate = true;
        Q_EMIT changed();
        m_announcingUpdate = false;
    }
}

void X11DesktopState::scheduleAnnounce() const
{
    if (!m_announceSoon.isActive())
        m_announceSoon.start();
}

void X11DesktopState::setAfterReaderReadForTests(std::function<void(const State &)> hook)
{
    const std::lock_guard lock(g_hookLock);
    g_afterReaderRead = std::move(hook);
}

void X11DesktopState::markAnnounced()
{
    // What was heard and not read yet stays to be told of: its read tells of it.
    m_unannounced = false;
    bool heard = false;
    {
        const std::lock_guard lock(m_lock);
        heard = m_dirty || m_structural;
    }
    // Nothing heard since the read that was told of: an announcement asked for meanwhile (by the
    // read itself) would tell nothing new.
    if (!heard)
        m_announceSoon.stop();
}

void X11DesktopState::ensureCurrent() const
{
    refresh();
}

void X11DesktopState::ensureCurrentUnlessComing() const
{
    if (m_announcingUpdate)
        return;
    {
        const std::lock_guard lock(m_lock);
        if (m_burstsPending > 0)
            return;
    }
    refresh();
}

void X11DesktopState::invalidate()
{
    const std::lock_guard lock(m_lock);
    m_dirty = true;
    m_heardSinceRead.clear();
}

bool X11DesktopState::waitFor(const std::function<bool()> &done, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    // The reader may read the awaited event first: it says so on m_heardFd.
    ++m_waiting;
    const auto waited = qScopeGuard([this] { --m_waiting; });
    while (true) {
        // What this thread reads meanwhile is the reader's to tell of as well.
        handOn(true);
        if (done())
            return true;
        if (deadline.hasExpired() || m_failed)
            return false;
        pollfd fds[2]{{m_x->fileDescriptor(), POLLIN, 0}, {m_heardFd, POLLIN, 0}};
        ::poll(fds, m_heardFd >= 0 ? 2 : 1, int(std::min<qint64>(deadline.remainingTime(), 20)));
        if (m_heardFd >= 0 && fds[1].revents)
            clearFd(m_heardFd);
    }
}

quint32 X11DesktopState::timestamp()
{
    // The server's time now: a change to a property of our own window reports it.
    xcb_connection_t *c = m_x->get();
    {
        const std::lock_guard lock(m_lock);
        m_stampArrived = false;
    }
    const char zero = 0;
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, m_ownWindow, m_atoms->stamp, XCB_ATOM_STRING, 8, 0, &zero);
    xcb_flush(c);
    const auto arrived = [this] {
        const std::lock_guard lock(m_lock);
        return m_stampArrived;
    };
    const bool heard = waitFor(arrived, 1000);
    const std::lock_guard lock(m_lock);
    if (heard)
        return m_stampSeen;
    return m_lastTime ? m_lastTime : XCB_CURRENT_TIME;
}

bool X11DesktopState::configuredSince(quint32 client, int configures) const
{
    const std::lock_guard lock(m_lock);
    const quint32 frame = m_list->frames().value(client, client);
    return m_configured.value(frame, -1) > configures || m_configured.value(client, -1) > configures;
}

bool X11DesktopState::quietFor(int ms) const
{
    const std::lock_guard lock(m_lock);
    return (!m_lastConfigure.isValid() || m_lastConfigure.elapsed() > ms)
           && (!m_lastClientChange.isValid() || m_lastClientChange.elapsed() > ms);
}

bool X11DesktopState::supports(quint32 atom) const
{
    const std::lock_guard lock(m_lock);
    return m_atoms->supported.contains(atom);
}

int X11DesktopState::readCount() const
{
    const std::lock_guard lock(m_lock);
    return m_list->readCount();
}

int X11DesktopState::propertyReads() const
{
    const std::lock_guard lock(m_lock);
    return m_list->propertyReads();
}

quint32 X11DesktopState::frameOf(quint32 client) const
{
    const std::lock_guard lock(m_lock);
    return m_list->frames().value(client);
}

void X11DesktopState::noteFrame(quint32 client, quint32 frame)
{
    const std::lock_guard lock(m_lock);
    m_list->frames().insert(client, frame);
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
    // Those a read found destroyed need no asking (and their ids may be another window's now).
    QList<quint32> unknown;
    for (quint32 id : ids) {
        if (m_destroyed.remove(id))
            out.insert(id);
        else
            unknown.append(id);
    }
    if (unknown.isEmpty())
        return out;
    xcb_connection_t *c = m_x->get();
    struct Asked
    {
        quint32 id;
        xcb_get_window_attributes_cookie_t attributes;
        xcb_get_property_cookie_t state;
    };
    QList<Asked> asked;
    for (quint32 id : std::as_const(unknown))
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

bool X11DesktopState::readLocked(Update &update) const
{
    pumpLocked();
    if (m_failed || !(m_dirty || m_structural))
        return false;
    update.structural = m_structural;
    m_dirty = false;
    m_structural = false;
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
    for (quint32 id : std::as_const(m_readIds)) {
        expected.append(id);
        if (m_heardSinceRead.contains(id) && !m_changedClients.contains(id))
            unchanged.insert(id);
    }
    m_changedClients.clear();
    update.state = m_list->read(expected, unchanged);
    update.read = m_list->readCount();
    m_heardSinceRead = m_list->clientsHeard();
    m_readIds.clear();
    for (const Window &w : update.state.windows)
        m_readIds.append(w.id);
    return true;
}

void X11DesktopState::refresh() const
{
    Update update;
    {
        const std::lock_guard lock(m_lock);
        if (!readLocked(update)) {
            // Nothing heard since the reader's last read, whose update may still be on its way:
            // the asker gets that one now (its own arrival then only tells of it).
            if (!m_inFlight || m_inFlight->read <= m_adoptedRead)
                return;
            update = *m_inFlight;
            update.announce = false;
        } else {
            ++m_ownReads;
        }
    }
    adopt(std::move(update));
}

void X11DesktopState::adopt(Update update) const
{
    xcb_connection_t *c = m_x->get();
    const quint32 previousActive = m_state.active;
    m_state = std::move(update.state);
    m_adoptedRead = update.read;
    if (m_destroyed.size() > maxDestroyedKept)
        m_destroyed.clear();
    if (!m_destroyed.isEmpty()) {
        for (const Window &w : m_state.windows)
            m_destroyed.remove(w.id);
    }
    for (quint32 id : std::as_const(m_state.destroyed))
        m_destroyed.insert(id);
    if (update.structural && !update.announce)
        m_unannounced = true;
    Q_EMIT const_cast<X11DesktopState *>(this)->adopted(previousActive);
    // After the listeners: a request of theirs (a new application's icon) goes out with these.
    xcb_flush(c);
    drainQueued();
}
