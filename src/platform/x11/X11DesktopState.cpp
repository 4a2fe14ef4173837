#include "platform/x11/X11DesktopState.h"

#include "platform/ReadWatch.h"
#include "platform/x11/X11DesktopParts.h"

#include <QDeadlineTimer>
#include <QScopeGuard>

#include <algorithm>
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

std::function<void()> g_beforeAsking;

void beforeAsking()
{
    std::function<void()> hook;
    {
        const std::lock_guard lock(g_hookLock);
        hook = g_beforeAsking;
    }
    if (hook)
        hook();
}

} // namespace

// --- opening ---

X11DesktopState::X11DesktopState() : m_watch(std::make_unique<ReadWatch>())
{
    m_announceSoon.setSingleShot(true);
    m_announceSoon.setInterval(0);
    connect(&m_announceSoon, &QTimer::timeout, this, [this] {
        // A burst heard since the telling was asked for is read and told of by its update: told
        // now, the listeners would hear of nothing new, and again when the update comes.
        {
            Access s = shared();
            if (s->burstsPending > 0 && !s->failed) {
                s->unannounced = true;
                return;
            }
        }
        Q_EMIT changed();
    });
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
        pollWatchHere();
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
    X11WindowList &list = *state->m_list;
    state->m_x = &list.connection();
    state->m_atoms = &list.atoms();
    state->m_idMask = xcb_get_setup(state->m_x->get())->resource_id_mask;
    {
        Access s = state->shared();
        s->wmName = list.windowManagerName();
        s->wmCheck = list.windowManagerCheck();
        s->supported = list.atoms().supported;
    }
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
    // Their properties (title, state, desktop) change without the root hearing of it, and so do
    // their size and their place in their frame: heard, a read need not ask where every window is.
    m_list->setClientEvents(XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY);

    refresh();
    m_stopFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    m_heardFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    const int kick = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (m_stopFd >= 0 && m_heardFd >= 0 && kick >= 0) {
        m_kickFd = kick;
        // The applications' ends (their pidfds) are polled by the reader too: a program's end is
        // most often its windows' end, and the two are told in one update, one wake-up.
        m_watchFd = m_watch->descriptor();
        if (m_watchFd >= 0)
            m_watch->setPolledElsewhere(true);
        m_reader = std::thread([this] { runReader(); });
    } else if (kick >= 0) {
        ::close(kick);
    }
}

// --- events ---

int X11DesktopState::pumpLocked(Shared &s, bool fromSocket)
{
    if (s.failed)
        return 0;
    xcb_connection_t *c = m_x->get();
    int count = 0;
    while (xcb_generic_event_t *event = fromSocket ? xcb_poll_for_event(c) : xcb_poll_for_queued_event(c)) {
        handleEvent(s, event);
        std::free(event);
        ++count;
    }
    if (xcb_connection_has_error(c))
        s.failed = true;
    return count;
}

X11DesktopState::Pumped X11DesktopState::handOnLocked(Shared &s, bool fromSocket, bool reader)
{
    Pumped p;
    const bool wasStructural = s.heard.structural;
    const bool burst = s.burst;
    s.burst = false;
    p.events = pumpLocked(s, fromSocket);
    p.wmNews = std::exchange(s.wmNews, false);
    if (reader) {
        // Its own, and what this object's thread handed over meanwhile.
        p.burst = (s.burst || s.handedOver) && !s.failed;
        s.handedOver = false;
        s.burstsPending += p.burst ? 1 : 0;
        p.announce = s.heard.structural && !wasStructural;
        p.wake = s.waiting > 0;
    } else {
        p.handOver = s.burst && m_kickFd >= 0;
        s.handedOver = s.handedOver || p.handOver;
        s.burst = burst || s.burst;
        p.announce = !p.handOver && (s.heard.structural || s.unannounced) && s.burstsPending == 0;
    }
    return p;
}

void X11DesktopState::drainQueued()
{
    // Replies we waited for may have brought events along, which the descriptor will not tell of
    // again: read them now.
    handOn(false);
}

void X11DesktopState::handOn(bool fromSocket)
{
    // A window's coming or going among the events is the reader's to read and tell of, as if it
    // had heard it itself; anything else the listeners are to hear of is announced on the next
    // turn of the event loop.
    Pumped p;
    {
        Access s = shared();
        if (s->failed)
            return;
        p = handOnLocked(*s, fromSocket, false);
    }
    if (p.handOver)
        signalFd(m_kickFd);
    if (p.announce)
        scheduleAnnounce();
    if (p.wmNews)
        tellWindowManagerNews();
}

void X11DesktopState::handleEvent(Shared &s, const void *raw)
{
    const auto *event = static_cast<const xcb_generic_event_t *>(raw);
    const Atoms &a = *m_atoms;
    Heard &heard = s.heard;
    switch (event->response_type & 0x7F) {
    case XCB_PROPERTY_NOTIFY: {
        const auto *e = reinterpret_cast<const xcb_property_notify_event_t *>(event);
        s.lastTime = e->time;
        if (e->window == m_ownWindow) {
            if (e->atom == a.stamp) {
                s.stampSeen = e->time;
                s.stampArrived = true;
            }
            return;
        }
        if (e->window == m_x->root()) {
            s.burst = true;
            if (e->atom == a.ewmh._NET_SUPPORTING_WM_CHECK)
                noteWindowManagerChange(s);
            if (e->atom == a.ewmh._NET_CLIENT_LIST_STACKING || e->atom == a.ewmh._NET_CLIENT_LIST ||
                e->atom == a.ewmh._NET_ACTIVE_WINDOW)
                heard.structural = true;
            heard.dirty = true;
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
            heard.dirty = true;
            heard.changedClients.insert(e->window);
            s.lastClientChange.start();
        }
        return;
    }
    case XCB_CONFIGURE_NOTIFY: {
        const auto *e = reinterpret_cast<const xcb_configure_notify_event_t *>(event);
        s.burst = s.burst || !e->override_redirect;
        ++s.configureCount;
        if (!e->override_redirect)
            s.configured.insert(e->window, s.configureCount);
        // Placed all the same when override-redirect: IceWM makes its frames so, and moves them
        // (out of a dock's way, say) without a word to the client inside.
        heard.placed.insert(e->window);
        s.lastConfigure.start();
        heard.dirty = true;
        return;
    }
    case XCB_GRAVITY_NOTIFY:
        // Moved inside its frame as the frame was resized.
        heard.placed.insert(reinterpret_cast<const xcb_gravity_notify_event_t *>(event)->window);
        heard.dirty = true;
        return;
    case XCB_DESTROY_NOTIFY: {
        s.burst = true;
        const xcb_window_t gone = reinterpret_cast<const xcb_destroy_notify_event_t *>(event)->window;
        // The window manager's check window goes when it exits or dies (an id is soon given
        // again, to its successor's among others: only the event tells).
        if (gone != XCB_WINDOW_NONE && gone == s.wmCheck && s.wmRunning)
            noteWindowManagerChange(s);
        s.popups.remove(gone);
        s.configured.remove(gone);
        heard.created.remove(gone);
        // Its id may soon be another client's window: what the last read found is not that one's,
        // nor are the frames it was or was in (the next read forgets them).
        heard.gone.insert(gone);
        heard.changedClients.insert(gone);
        heard.dirty = true;
        return;
    }
    case XCB_REPARENT_NOTIFY: {
        s.burst = true;
        const xcb_window_t moved = reinterpret_cast<const xcb_reparent_notify_event_t *>(event)->window;
        heard.reparented.insert(moved);
        heard.changedClients.insert(moved);
        heard.dirty = true;
        return;
    }
    case XCB_MAP_NOTIFY: {
        // Menus, tooltips and panels (ours among them) are never managed windows: showing and
        // hiding them changes nothing read here. A managed window's showing also changes the
        // client list or its state, which say so themselves.
        const auto *e = reinterpret_cast<const xcb_map_notify_event_t *>(event);
        if (e->override_redirect) {
            s.popups.insert(e->window);
            return;
        }
        s.popups.remove(e->window);
        s.burst = true;
        heard.placed.insert(e->window);
        heard.dirty = true;
        return;
    }
    case XCB_UNMAP_NOTIFY: {
        const xcb_window_t hidden = reinterpret_cast<const xcb_unmap_notify_event_t *>(event)->window;
        if (s.popups.contains(hidden))
            return;
        s.burst = true;
        heard.placed.insert(hidden);
        heard.dirty = true;
        return;
    }
    case XCB_CREATE_NOTIFY: {
        const auto *e = reinterpret_cast<const xcb_create_notify_event_t *>(event);
        if (e->override_redirect)
            return;
        s.burst = true;
        // The window manager's own windows (its frames) are made on its connection, so their
        // ids share its check window's: never a client, not asked for whole ahead.
        if (s.wmCheck != 0 && ((e->window ^ s.wmCheck) & ~m_idMask) == 0)
            return;
        // Perhaps a client soon: asked for with the next read's root requests.
        if (heard.created.size() < maxExpectedNew)
            heard.created.insert(e->window);
        return;
    }
    case XCB_CLIENT_MESSAGE: {
        // `openbox --reconfigure` (1) and `--restart` (2) are sent to the root, to those listening
        // to its substructure; its exit (3) takes its check window with it.
        const auto *e = reinterpret_cast<const xcb_client_message_event_t *>(event);
        if (e->window == m_x->root() && e->type == a.obControl && a.obControl != XCB_ATOM_NONE && e->format == 32 &&
            (e->data.data32[0] == 1 || e->data.data32[0] == 2))
            s.wmNews = true;
        return;
    }
    default:
        return;
    }
}

void X11DesktopState::noteWindowManagerChange(Shared &s)
{
    s.wmNews = true;
    ++s.wmChanges;
    s.heard.wmDirty = true;
    s.heard.dirty = true;
    s.heard.structural = true;
}

// --- the reader thread ---

void X11DesktopState::runReader()
{
    pthread_setname_np(pthread_self(), "X11WindowList");
    // Ended for a failure: the event loop polls the watch again.
    if (!runReaderLoop())
        QMetaObject::invokeMethod(this, [this] { pollWatchHere(); }, Qt::QueuedConnection);
}

void X11DesktopState::pollWatchHere()
{
    m_watch->setPolledElsewhere(false);
    m_watchHanded = false;
}

bool X11DesktopState::runReaderLoop()
{
    const int xfd = m_x->fileDescriptor();
    bool burst = false;    // the answers of the last read brought a burst's first events along
    bool recheck = false;  // another thread was reading the socket: look again without waiting
    bool watchDue = false; // the watch is readable and not told of yet
    bool rest = false;     // the last wake-up brought events, none of a window's coming or going
    while (true) {
        if (!burst) {
            // Other programs change their windows' properties one window at a time (a task bar
            // marks where each window's button is, on every window, at each change): the socket
            // is left alone a moment, so that such a trickle costs one wake-up, not one each. A
            // window's coming meanwhile is read as late as that; whoever asks reads it at once.
            if (std::exchange(rest, false)) {
                pollfd calm[2]{{m_stopFd, POLLIN, 0}, {m_kickFd, POLLIN, 0}};
                if (::poll(calm, 2, restMs) > 0 && calm[0].revents)
                    return true;
            }
            const bool watchIdle = m_watchFd >= 0 && !watchDue && !m_watchHanded;
            pollfd fds[4]{{m_stopFd, POLLIN, 0},
                          {xfd, POLLIN, 0},
                          {m_kickFd, POLLIN, 0},
                          {watchIdle ? m_watchFd : -1, POLLIN, 0}};
            if (::poll(fds, 4, recheck ? 0 : -1) < 0 && errno != EINTR)
                return false;
            recheck = false;
            if (fds[0].revents)
                return true;
            if (fds[2].revents)
                clearFd(m_kickFd);
            if (fds[3].revents) {
                watchDue = true;
                // A program that ends with its windows is heard of here first; the server tells
                // of their going a moment later (a loaded window manager takes longer than a
                // burst to let go of a dead client's windows), which is waited for.
                if (!(fds[1].revents & POLLIN)) {
                    pollfd more[2]{{m_stopFd, POLLIN, 0}, {xfd, POLLIN, 0}};
                    if (::poll(more, 2, endWaitMs) > 0 && more[0].revents)
                        return true;
                }
            }
            Pumped p;
            bool failed = false;
            {
                Access s = shared();
                p = handOnLocked(*s, true, true);
                failed = s->failed;
            }
            burst = p.burst;
            if (p.wake)
                signalFd(m_heardFd);
            if (p.wmNews)
                tellWindowManagerNews();
            if (failed) {
                QMetaObject::invokeMethod(this, [this] { Q_EMIT changed(); }, Qt::QueuedConnection);
                return false;
            }
            if (!burst) {
                if (std::exchange(watchDue, false))
                    postWatchReady();
                // Nothing of a window's coming or going: a client's own property, say, which the
                // next one who asks reads. Only a change the listeners are to hear of wakes them.
                if (p.announce)
                    QMetaObject::invokeMethod(this, [this] { scheduleAnnounce(); }, Qt::QueuedConnection);
                // Readable, yet nothing was read: this object's thread waits for a reply and
                // xcb leaves the socket to it. Polling it again at once would spin until that
                // thread has read; what it reads is handed over, or taken from the queue here.
                if (p.events == 0 && (fds[1].revents & POLLIN) && bytesWaiting(xfd)) {
                    pollfd wake[2]{{m_stopFd, POLLIN, 0}, {m_kickFd, POLLIN, 0}};
                    ::poll(wake, 2, readerBackOffMs);
                    recheck = true;
                }
                rest = p.events > 0;
                continue;
            }
        }
        // A window's coming or going is a burst of the window manager's events, spread over many
        // writes: the socket is left alone for the rest of the burst, which is then read in one
        // go, with one reading of the state and one update for all of it.
        pollfd stop{m_stopFd, POLLIN, 0};
        if (::poll(&stop, 1, burstMs) > 0)
            return true;
        readBurst(burst, watchDue);
    }
}

void X11DesktopState::postWatchReady()
{
    m_watchHanded = true;
    QMetaObject::invokeMethod(this, [this] { readWatched(); }, Qt::QueuedConnection);
}

void X11DesktopState::readWatched()
{
    m_watch->readNow();
    if (m_watchHanded.exchange(false) && m_kickFd >= 0)
        signalFd(m_kickFd); // the reader polls the watch again
}

void X11DesktopState::readBurst(bool &burst, bool &watchDue)
{
    Update update;
    Heard heard;
    bool read = false, news = false;
    {
        Access s = shared();
        m_readDone.wait(s.lock(), [&] { return !s->reading; });
        pumpLocked(*s, true);
        news = std::exchange(s->wmNews, false);
        read = beginRead(*s, update, heard);
        s->handedOver = false; // what was handed over so far is read with the rest
    }
    if (news)
        tellWindowManagerNews();
    if (read)
        readServer(update, heard, true);
    // The read is there for whoever asks, and whoever waits is woken, in one step: one woken
    // before it is there would be answered with the list from before.
    bool tell = false;
    Pumped p;
    {
        Access s = shared();
        if (read) {
            endRead(*s);
            update.announce = update.structural;
            s->published = update;
        } else {
            // Whoever asked meanwhile read it; its telling waited for this burst.
            --s->burstsPending;
            tell = s->burstsPending == 0 && s->unannounced;
        }
        // Events the answers brought along, which the descriptor will not tell of again.
        p = handOnLocked(*s, false, true);
    }
    if (read)
        m_readDone.notify_all();
    burst = p.burst;
    xcb_flush(m_x->get());
    if (p.wake)
        signalFd(m_heardFd);
    if (p.wmNews)
        tellWindowManagerNews();
    if (read)
        afterReaderRead(update.state);
    if (tell) {
        const auto tellIfStill = [this] {
            if (shared()->unannounced)
                scheduleAnnounce();
        };
        QMetaObject::invokeMethod(this, tellIfStill, Qt::QueuedConnection);
    }
    // A program that ended meanwhile (its windows' going, most often) is told with the read.
    if (m_watchFd >= 0 && !watchDue && !m_watchHanded) {
        pollfd watch{m_watchFd, POLLIN, 0};
        watchDue = ::poll(&watch, 1, 0) > 0;
    }
    if (std::exchange(watchDue, false)) {
        if (read) {
            m_watchHanded = true;
            update.watchReady = true;
        } else {
            postWatchReady();
        }
    }
    if (read)
        QMetaObject::invokeMethod(this, [this, update = std::move(update)]() mutable { take(std::move(update)); },
                                  Qt::QueuedConnection);
}

// --- reading ---

bool X11DesktopState::beginRead(Shared &s, Update &update, Heard &heard)
{
    if (s.failed || !(s.heard.dirty || s.heard.structural))
        return false;
    update.structural = s.heard.structural;
    heard = std::move(s.heard);
    s.heard = Heard{};
    s.heard.dirty = false;
    // Without a window manager the next one is looked for at every read: it may have named
    // itself before its check window did.
    heard.wmDirty = heard.wmDirty || !s.wmRunning;
    s.reading = true;
    return true;
}

void X11DesktopState::readServer(Update &update, const Heard &heard, bool gather)
{
    X11WindowList &list = *m_list;
    // What the events said of the list's own tables.
    QSet<quint32> changed = heard.changedClients;
    QHash<quint32, quint32> &frames = list.frames();
    for (auto it = heard.frames.cbegin(); it != heard.frames.cend(); ++it)
        frames.insert(it.key(), it.value());
    for (quint32 moved : heard.reparented)
        frames.remove(moved);
    for (quint32 gone : heard.gone) {
        list.forgetHeard(gone);
        // Only the frames this window was, or was in, are to be found again.
        for (auto it = frames.begin(); it != frames.end();) {
            if (it.key() != gone && it.value() != gone) {
                ++it;
                continue;
            }
            changed.insert(it.key()); // unmanaged: whatever has its id next is read anew
            list.forgetHeard(it.key());
            it = frames.erase(it);
        }
    }
    if (heard.wmDirty) {
        m_reading.wmRead = true;
        m_reading.wmRunning = list.readWindowManager();
    }
    // A window the window manager took into a frame is a client soon: expected until a read lists
    // it, for a few reads at most (an icon docked in a tray is taken into a window too).
    QHash<quint32, int> &framed = m_reading.framedUnlisted;
    for (quint32 id : heard.reparented)
        framed.insert(id, framedReads);
    for (quint32 gone : heard.gone)
        framed.remove(gone);
    // So is a window just created, unless the window manager frames its clients: then the framing
    // tells, and the windows every program makes and never shows are not asked for at each read.
    const bool framing = std::any_of(frames.keyValueBegin(), frames.keyValueEnd(),
                                     [](const auto &clientFrame) { return clientFrame.first != clientFrame.second; });
    QList<quint32> expected;
    if (!framing)
        expected = QList<quint32>(heard.created.cbegin(), heard.created.cend());
    for (auto it = framed.cbegin(); it != framed.cend(); ++it)
        expected.append(it.key());
    // A window heard since its last read asked it (its events asked for no later than its
    // properties), and silent since, is as that read found it.
    const QSet<quint32> &heardBefore = list.clientsHeard();
    QSet<quint32> unchanged;
    unchanged.reserve(m_reading.readIds.size());
    // One heard destroyed is not asked where it is (a dozen errors back): should its id be listed
    // again, it is another window's, asked as a new client.
    QList<quint32> destroyed;
    for (quint32 id : std::as_const(m_reading.readIds)) {
        if (heard.gone.contains(id)) {
            destroyed.append(id);
            continue;
        }
        expected.append(id);
        if (!heard.forget && heardBefore.contains(id) && !changed.contains(id))
            unchanged.insert(id);
    }
    // Nor did a window whose place, and its frame's, no event named: it is where that read found it.
    X11WindowList::Unmoved unmoved;
    unmoved.clients.reserve(unchanged.size());
    for (quint32 id : std::as_const(unchanged)) {
        const quint32 frame = frames.value(id, 0);
        if (frame != 0 && !heard.placed.contains(id) && !heard.placed.contains(frame))
            unmoved.clients.insert(id);
    }
    unmoved.namedMeanwhile = [this, gather](const QSet<quint32> &kept) { return movedDuringRead(kept, gather); };
    beforeAsking();
    list.setGatherAnswers(gather);
    update.state = list.read(expected, unchanged, unmoved);
    list.setGatherAnswers(false);
    update.read = list.readCount();
    m_reading.readIds.clear();
    for (const Window &w : update.state.windows) {
        m_reading.readIds.append(w.id);
        framed.remove(w.id);
        destroyed.removeOne(w.id);
    }
    update.state.destroyed.append(destroyed);
    for (auto it = framed.begin(); it != framed.end();)
        it = --it.value() > 0 ? std::next(it) : framed.erase(it);
}

QSet<quint32> X11DesktopState::movedDuringRead(const QSet<quint32> &clients, bool reader)
{
    QSet<quint32> moved;
    bool kick = false;
    {
        Access s = shared();
        // Taken in as this object's thread takes in what its replies bring along: a burst among
        // them is the reader's to read. The window manager's news stays for the next to tell it.
        const Pumped p = handOnLocked(*s, false, false);
        s->wmNews = s->wmNews || p.wmNews;
        kick = p.handOver && !reader;
        // What was heard since the read began, by either thread.
        const Heard &heard = s->heard;
        const QHash<quint32, quint32> &frames = m_list->frames();
        for (quint32 id : clients) {
            const quint32 frame = frames.value(id, id);
            for (quint32 w : {id, frame}) {
                if (heard.placed.contains(w) || heard.gone.contains(w) || heard.reparented.contains(w))
                    moved.insert(id);
            }
        }
    }
    if (kick)
        signalFd(m_kickFd);
    return moved;
}

void X11DesktopState::endRead(Shared &s)
{
    const X11WindowList &list = *m_list;
    if (std::exchange(m_reading.wmRead, false)) {
        if (m_reading.wmRunning != s.wmRunning)
            ++s.wmChanges;
        s.wmRunning = m_reading.wmRunning;
        if (s.wmRunning)
            s.wmName = list.windowManagerName();
        s.wmCheck = list.windowManagerCheck();
        s.supported = list.atoms().supported;
    }
    s.frames = list.frames();
    s.reads = list.readCount();
    s.propertyReads = list.propertyReads();
    s.placeReads = list.placeReads();
    s.reading = false;
}

void X11DesktopState::refresh()
{
    Update update;
    Heard heard;
    bool own = false, news = false, published = false;
    {
        Access s = shared();
        // A read of the reader's under way is there when it ends.
        m_readDone.wait(s.lock(), [&] { return !s->reading; });
        pumpLocked(*s, true);
        news = std::exchange(s->wmNews, false);
        own = beginRead(*s, update, heard);
        // Nothing heard since the reader's last read, whose update may still be on its way:
        // the asker gets that one now (its own arrival then only tells of it).
        if (!own && s->published && s->published->read > m_adoptedRead) {
            update = *s->published;
            update.announce = false;
            published = true;
        }
    }
    if (news)
        tellWindowManagerNews();
    if (!own && !published)
        return;
    if (own) {
        readServer(update, heard, false);
        endRead(*shared());
        m_readDone.notify_all();
        ++m_ownReads;
    }
    adopt(std::move(update));
}

void X11DesktopState::ensureCurrent()
{
    refresh();
}

void X11DesktopState::ensureCurrentUnlessComing()
{
    if (m_announcingUpdate)
        return;
    if (shared()->burstsPending > 0)
        return;
    refresh();
}

void X11DesktopState::invalidate()
{
    Access s = shared();
    s->heard.dirty = true;
    s->heard.forget = true;
}

// --- taking in what was read ---

void X11DesktopState::take(Update update)
{
    bool unannounced = false;
    {
        Access s = shared();
        --s->burstsPending;
        if (s->published && s->published->read <= update.read)
            s->published.reset();
        unannounced = s->unannounced;
    }
    // A read made here since (someone asked) is newer.
    if (update.read <= m_adoptedRead) {
        if (update.watchReady)
            readWatched();
        if (update.structural || unannounced)
            scheduleAnnounce();
        return;
    }
    ++m_updatesTaken;
    const bool announce = update.announce || unannounced;
    const bool watchReady = update.watchReady;
    adopt(std::move(update));
    // The programs that ended with it (most often with their windows) are told of with their
    // windows gone, and before the update is: one that came and went within it is never told of.
    if (watchReady)
        readWatched();
    if (announce) {
        m_announceSoon.stop();
        m_announcingUpdate = true;
        Q_EMIT changed();
        m_announcingUpdate = false;
    }
}

void X11DesktopState::adopt(Update update)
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
        shared()->unannounced = true;
    Q_EMIT adopted(previousActive);
    // After the listeners: a request of theirs (a new application's icon) goes out with these.
    xcb_flush(c);
    drainQueued();
}

void X11DesktopState::tellWindowManagerNews()
{
    QMetaObject::invokeMethod(this, [this] { Q_EMIT windowManagerChanged(); }, Qt::QueuedConnection);
}

void X11DesktopState::scheduleAnnounce()
{
    if (!m_announceSoon.isActive())
        m_announceSoon.start();
}

void X11DesktopState::markAnnounced()
{
    // What was heard and not read yet stays to be told of: its read tells of it.
    bool heard = false;
    {
        Access s = shared();
        s->unannounced = false;
        heard = s->heard.dirty || s->heard.structural;
    }
    // Nothing heard since the read that was told of: an announcement asked for meanwhile (by the
    // read itself) would tell nothing new.
    if (!heard)
        m_announceSoon.stop();
}

void X11DesktopState::setAfterReaderReadForTests(std::function<void(const State &)> hook)
{
    const std::lock_guard lock(g_hookLock);
    g_afterReaderRead = std::move(hook);
}

void X11DesktopState::setBeforeAskingForTests(std::function<void()> hook)
{
    const std::lock_guard lock(g_hookLock);
    g_beforeAsking = std::move(hook);
}

// --- asking the server on this object's thread ---

bool X11DesktopState::waitFor(const std::function<bool()> &done, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    // The reader may read the awaited event first: it says so on m_heardFd.
    ++shared()->waiting;
    const auto waited = qScopeGuard([this] { --shared()->waiting; });
    while (true) {
        // What this thread reads meanwhile is the reader's to tell of as well.
        handOn(true);
        if (done())
            return true;
        if (deadline.hasExpired() || failed())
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
    shared()->stampArrived = false;
    const char zero = 0;
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, m_ownWindow, m_atoms->stamp, XCB_ATOM_STRING, 8, 0, &zero);
    xcb_flush(c);
    const bool heard = waitFor([this] { return shared()->stampArrived; }, 1000);
    Access s = shared();
    if (heard)
        return s->stampSeen;
    return s->lastTime ? s->lastTime : XCB_CURRENT_TIME;
}

QSet<quint32> X11DesktopState::withdrawn(const QList<quint32> &ids)
{
    QSet<quint32> out;
    if (ids.isEmpty() || failed())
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

// --- what the events and the last read said ---

bool X11DesktopState::configuredSince(quint32 client, int configures)
{
    Access s = shared();
    const quint32 frame = s->frames.value(client, client);
    return s->configured.value(frame, -1) > configures || s->configured.value(client, -1) > configures;
}

bool X11DesktopState::quietFor(int ms)
{
    Access s = shared();
    return (!s->lastConfigure.isValid() || s->lastConfigure.elapsed() > ms)
           && (!s->lastClientChange.isValid() || s->lastClientChange.elapsed() > ms);
}

int X11DesktopState::configureCount()
{
    return shared()->configureCount;
}

QElapsedTimer X11DesktopState::lastConfigure()
{
    return shared()->lastConfigure;
}

bool X11DesktopState::supports(quint32 atom)
{
    return shared()->supported.contains(atom);
}

bool X11DesktopState::failed()
{
    return shared()->failed;
}

QString X11DesktopState::windowManagerName()
{
    return shared()->wmName;
}

bool X11DesktopState::windowManagerRunning()
{
    return shared()->wmRunning;
}

quint64 X11DesktopState::windowManagerChanges()
{
    return shared()->wmChanges;
}

int X11DesktopState::readCount()
{
    return shared()->reads;
}

int X11DesktopState::propertyReads()
{
    return shared()->propertyReads;
}

int X11DesktopState::placeReads()
{
    return shared()->placeReads;
}

quint32 X11DesktopState::frameOf(quint32 client)
{
    return shared()->frames.value(client);
}

void X11DesktopState::noteFrame(quint32 client, quint32 frame)
{
    Access s = shared();
    s->frames.insert(client, frame);
    s->heard.frames.insert(client, frame);
}

const X11DesktopState::Window *X11DesktopState::find(quint32 id) const
{
    for (const Window &w : m_state.windows) {
        if (w.id == id)
            return &w;
    }
    return nullptr;
}
