#include "platform/x11/X11Desktop.h"

#include "platform/x11/X11DesktopEntries.h"
#include "platform/x11/X11DesktopParts.h"
#include "platform/ProcFsTable.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QScreen>
#include <QSocketNotifier>
#include <QTimer>

#include <xcb/composite.h>
#include <xcb/render.h>

#include <algorithm>

#include <unistd.h>

using namespace X11DesktopParts;

// --- opening ---

X11Desktop::X11Desktop()
    : m_entries(std::make_unique<X11DesktopEntries>())
    , m_procs(std::make_unique<ProcFsTable>())
    , m_backend(std::make_shared<Backend>(this))
{
}

X11Desktop::~X11Desktop()
{
    m_backend->desktop = nullptr;
    for (auto &[pid, app] : m_apps) {
        delete app.exitNotifier;
        if (app.pidfd >= 0)
            ::close(app.pidfd);
    }
    delete m_notifier;
}

std::unique_ptr<X11Desktop> X11Desktop::open(QString *why, const QByteArray &display)
{
    std::unique_ptr<X11Desktop> desktop(new X11Desktop);
    QString reason;
    if (!desktop->connectTo(display, &reason)) {
        if (why)
            *why = reason;
        return nullptr;
    }
    return desktop;
}

bool X11Desktop::connectTo(const QByteArray &display, QString *why)
{
    m_list = X11WindowList::open(why, display);
    if (!m_list)
        return false;
    m_x = &m_list->connection();
    m_atoms = &m_list->atoms();
    m_wmName = m_list->windowManagerName();
    xcb_connection_t *c = m_x->get();
    const xcb_window_t root = m_x->root();

    // Window pictures: every top-level window drawn off screen, so covered windows draw too.
    const xcb_query_extension_reply_t *composite = xcb_get_extension_data(c, &xcb_composite_id);
    if (composite && composite->present) {
        auto version = xcbReply(xcb_composite_query_version_reply(c, xcb_composite_query_version(c, 0, 4), nullptr));
        if (version && (version->major_version > 0 || version->minor_version >= 2)) {
            xcb_composite_redirect_subwindows(c, root, XCB_COMPOSITE_REDIRECT_AUTOMATIC);
            m_composite = true;
        }
    }

    // Thumbnails are scaled by the server (RENDER), so only the small picture travels.
    const xcb_query_extension_reply_t *render = xcb_get_extension_data(c, &xcb_render_id);
    if (m_composite && render && render->present) {
        auto formats = xcbReply(xcb_render_query_pict_formats_reply(c, xcb_render_query_pict_formats(c), nullptr));
        if (formats) {
            const xcb_render_pictforminfo_t *info = xcb_render_query_pict_formats_formats(formats.get());
            const int count = xcb_render_query_pict_formats_formats_length(formats.get());
            for (int i = 0; i < count; ++i) {
                const xcb_render_pictforminfo_t &f = info[i];
                if (f.type != XCB_RENDER_PICT_TYPE_DIRECT || f.direct.red_shift != 16 || f.direct.green_shift != 8
                    || f.direct.blue_shift != 0 || f.direct.red_mask != 0xff)
                    continue;
                if (f.depth == 24 && f.direct.alpha_mask == 0)
                    m_rgb24 = f.id;
                else if (f.depth == 32 && f.direct.alpha_mask == 0xff && f.direct.alpha_shift == 24)
                    m_argb32 = f.id;
            }
        }
        auto filters = xcbReply(xcb_render_query_filters_reply(c, xcb_render_query_filters(c, root), nullptr));
        if (filters) {
            for (xcb_str_iterator_t it = xcb_render_query_filters_filters_iterator(filters.get()); it.rem; xcb_str_next(&it)) {
                if (QByteArray(xcb_str_name(it.data), xcb_str_name_length(it.data)) == "convolution")
                    m_convolution = true;
            }
        }
    }

    // Events: the root's properties (client list, active window, work area) and its children's
    // geometry (frames move and stack).
    const uint32_t rootEvents = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &rootEvents);
    // A window of our own, never mapped, whose property changes give us the server's time.
    m_ownWindow = xcb_generate_id(c);
    const uint32_t ownEvents = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(c, XCB_COPY_FROM_PARENT, m_ownWindow, root, -1, -1, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &ownEvents);
    xcb_flush(c);

    refresh();
    // What is there at the start was launched before us: no notices for it.
    for (auto &[pid, app] : m_apps)
        app.announced = true;
    for (const Window &w : m_state.windows) {
        m_announcedWindows.insert(w.id);
        m_announcedOwners.insert(w.id, w.pid);
    }
    m_seen.clear();
    m_announcedActive = m_state.active;
    m_announcedFrontmost = frontmostApplicationPid();

    m_notifier = new QSocketNotifier(qintptr(m_x->fileDescriptor()), QSocketNotifier::Read);
    QObject::connect(m_notifier, &QSocketNotifier::activated, this, [this] { onReadable(); });
    return true;
}


// --- events ---

void X11Desktop::pump() const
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
        if (m_notifier)
            m_notifier->setEnabled(false);
    }
}

void X11Desktop::drainQueued() const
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

void X11Desktop::handleEvent(const void *raw) const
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
            if (e->atom == a.ewmh._NET_CLIENT_LIST_STACKING || e->atom == a.ewmh._NET_CLIENT_LIST
                || e->atom == a.ewmh._NET_ACTIVE_WINDOW)
                m_structural = true;
            m_dirty = true;
            return;
        }
        // A client's own properties: only those read here make the state old (not, say, the
        // user time a toolkit sets at every key press).
        if (e->atom == a.ewmh._NET_WM_NAME || e->atom == XCB_ATOM_WM_NAME || e->atom == a.ewmh._NET_WM_STATE
            || e->atom == a.ewmh._NET_WM_DESKTOP || e->atom == a.ewmh._NET_FRAME_EXTENTS || e->atom == a.ewmh._NET_WM_PID
            || e->atom == XCB_ATOM_WM_CLASS || e->atom == a.ewmh._NET_WM_WINDOW_TYPE || e->atom == a.ewmh.WM_PROTOCOLS
            || e->atom == a.opacity || e->atom == a.ewmh._NET_WM_STRUT_PARTIAL || e->atom == a.ewmh._NET_WM_STRUT
            || e->atom == XCB_ATOM_WM_TRANSIENT_FOR)
            m_dirty = true;
        return;
    }
    case XCB_CONFIGURE_NOTIFY:
        m_burst = m_burst || !reinterpret_cast<const xcb_configure_notify_event_t *>(event)->override_redirect;
        ++m_configureCount;
        m_lastConfigure.start();
        m_dirty = true;
        return;
    case XCB_DESTROY_NOTIFY: {
        m_burst = true;
        const xcb_window_t gone = reinterpret_cast<const xcb_destroy_notify_event_t *>(event)->window;
        m_popups.remove(gone);
        // Only the frames this window was, or was in, are to be found again.
        QHash<quint32, quint32> &frames = m_list->frames();
        for (auto it = frames.begin(); it != frames.end();)
            it = it.key() == gone || it.value() == gone ? frames.erase(it) : std::next(it);
        m_dirty = true;
        return;
    }
    case XCB_REPARENT_NOTIFY:
        m_burst = true;
        m_list->frames().remove(reinterpret_cast<const xcb_reparent_notify_event_t *>(event)->window);
        m_dirty = true;
        return;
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
    case XCB_CREATE_NOTIFY:
        m_burst = m_burst || !reinterpret_cast<const xcb_create_notify_event_t *>(event)->override_redirect;
        return;
    default:
        return;
    }
}

void X11Desktop::onReadable()
{
    m_burst = false;
    pump();
    if (m_failed || !m_burst) {
        if (m_structural)
            announce();
        return;
    }
    // A window's coming or going is a burst of the window manager's events, spread over many
    // writes: the socket is left alone for the rest of the burst, which is then read in one go,
    // with one reading of the state and one announcement for all of it. Whoever asks meanwhile
    // reads the socket itself (ensureCurrent), so nothing is answered from an old state.
    m_notifier->setEnabled(false);
    m_announceQueued = true;
    QTimer::singleShot(burstMs, Qt::PreciseTimer, this, [this] {
        m_announceQueued = false;
        pump();
        if (!m_failed)
            m_notifier->setEnabled(true);
        if (m_structural)
            announce();
    });
}

void X11Desktop::scheduleAnnounce() const
{
    if (m_announceQueued)
        return;
    m_announceQueued = true;
    QTimer::singleShot(0, const_cast<X11Desktop *>(this), [this] {
        auto *self = const_cast<X11Desktop *>(this);
        self->m_announceQueued = false;
        self->announce();
    });
}

void X11Desktop::ensureCurrent() const
{
    pump();
    if (m_dirty || m_structural)
        const_cast<X11Desktop *>(this)->refresh();
}

bool X11Desktop::waitFor(const std::function<bool()> &done, int timeoutMs)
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


const X11Desktop::Window *X11Desktop::find(quint32 id) const
{
    for (const Window &w : m_state.windows) {
        if (w.id == id)
            return &w;
    }
    return nullptr;
}

QList<X11Desktop::Window> X11Desktop::windows() const
{
    ensureCurrent();
    return QList<Window>(m_state.windows.begin(), m_state.windows.end());
}

std::optional<X11Desktop::Window> X11Desktop::windowInfo(quint32 id) const
{
    ensureCurrent();
    const Window *w = find(id);
    return w ? std::optional<Window>(*w) : std::nullopt;
}

quint32 X11Desktop::activeWindow() const
{
    ensureCurrent();
    return m_state.active;
}


void X11Desktop::notify(qint32 pid, WindowEvent event, quint32 id)
{
    const quint64 node = AXNode::window(pid, id);
    m_observers.notify(pid, event, node, AXElement(m_backend, node));
}

void X11Desktop::announce()
{
    ensureCurrent();
    m_structural = false;
    // Launches first, so that a new application's watchers exist before its windows are told of.
    QList<qint32> launched;
    for (auto &[pid, record] : m_apps) {
        if (!record.announced) {
            record.announced = true;
            launched.append(pid);
        }
    }
    const State state = m_state; // callbacks may read again
    QSet<quint32> now;
    QHash<quint32, qint32> owners;
    for (const Window &w : state.windows) {
        now.insert(w.id);
        owners.insert(w.id, w.pid);
    }
    // Each coming and going, in the order the reads since the last announcement saw them: a
    // window came before the first read that showed it and went after the last one. When both
    // fall between the same two reads, the going is told first (an id may have a new owner).
    struct Change
    {
        int when; // twice the read's number, less one for a coming, plus one for a going
        bool created;
        quint32 id;
        qint32 pid;
    };
    QList<Change> changes;
    // Back to front, so that the window created last is told of last.
    for (auto it = state.windows.crbegin(); it != state.windows.crend(); ++it) {
        if (!m_announcedWindows.contains(it->id) || m_announcedOwners.value(it->id) != it->pid)
            changes.append({2 * m_seen.value({it->id, it->pid}).first - 1, true, it->id, it->pid});
    }
    QSet<std::pair<quint32, qint32>> told;
    for (auto it = m_announcedOwners.constBegin(); it != m_announcedOwners.constEnd(); ++it)
        told.insert({it.key(), it.value()});
    for (auto it = m_seen.constBegin(); it != m_seen.constEnd(); ++it)
        told.insert(it.key());
    for (const auto &[id, pid] : std::as_const(told)) {
        if (!now.contains(id) || owners.value(id) != pid)
            changes.append({2 * m_seen.value({id, pid}).second + 1, false, id, pid});
    }
    std::stable_sort(changes.begin(), changes.end(), [](const Change &a, const Change &b) {
        return a.when != b.when ? a.when < b.when : !a.created && b.created;
    });
    m_seen.clear();
    m_announcedWindows = now;
    m_announcedOwners = owners;
    const bool activeChanged = state.active != m_announcedActive;
    m_announcedActive = state.active;
    const std::optional<qint32> frontmost = frontmostApplicationPid();
    const bool frontmostChanged = frontmost != m_announcedFrontmost;
    m_announcedFrontmost = frontmost;

    for (qint32 pid : launched) {
        if (const App *a = app(pid))
            Q_EMIT applicationLaunched(a->info);
    }
    for (const Change &change : std::as_const(changes))
        notify(change.pid, change.created ? WindowEvent::created : WindowEvent::destroyed, change.id);
    if (frontmostChanged && frontmost) {
        if (*frontmost == ownPid()) {
            Q_EMIT applicationActivated(ownApplication());
        } else if (const App *a = app(*frontmost)) {
            RunningApplication info = a->info;
            info.hidden = a->hidden;
            Q_EMIT applicationActivated(info);
        }
    }
    if (activeChanged && state.active) {
        const qint32 pid = owners.value(state.active);
        if (pid > 0)
            notify(pid, WindowEvent::focusChanged, state.active);
    }
}


// --- screens and pointer ---

QList<ScreenInfo> X11Desktop::screens() const
{
    ensureCurrent();
    // Qt's screens when Qt itself shows on this display; the root window otherwise (Qt on
    // another platform, as the tests run it).
    QList<QRect> rects;
    QList<double> scales;
    auto *gui = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    if (gui && QGuiApplication::platformName() == QLatin1String("xcb") && QGuiApplication::primaryScreen()) {
        QScreen *primary = QGuiApplication::primaryScreen();
        rects.append(primary->geometry());
        scales.append(primary->devicePixelRatio());
        for (QScreen *screen : QGuiApplication::screens()) {
            if (screen != primary) {
                rects.append(screen->geometry());
                scales.append(screen->devicePixelRatio());
            }
        }
    } else if (m_state.root.isValid()) {
        rects.append(m_state.root);
        scales.append(1.0);
    }
    QList<ScreenInfo> list;
    if (rects.isEmpty())
        return list;
    const double top = rects.first().bottom() + 1;
    const auto flip = [top](const QRect &r) { return QRectF(r.x(), top - (r.y() + r.height()), r.width(), r.height()); };
    for (qsizetype i = 0; i < rects.size(); ++i) {
        const QRect screen = rects[i];
        // The work area is one rectangle over all screens; each dock's strut takes its edge of
        // the screen it touches.
        QRect visible = m_state.workArea.isValid() ? screen.intersected(m_state.workArea) : screen;
        for (const QRect &strut : m_state.struts) {
            const QRect cut = strut.intersected(visible);
            if (cut.isEmpty())
                continue;
            if (cut.height() == visible.height() && cut.left() == visible.left())
                visible.setLeft(cut.right() + 1);
            else if (cut.height() == visible.height() && cut.right() == visible.right())
                visible.setRight(cut.left() - 1);
            else if (cut.width() == visible.width() && cut.top() == visible.top())
                visible.setTop(cut.bottom() + 1);
            else if (cut.width() == visible.width() && cut.bottom() == visible.bottom())
                visible.setBottom(cut.top() - 1);
        }
        if (visible.isEmpty())
            visible = screen;
        list.append(ScreenInfo{flip(screen), flip(visible), scales[i]});
    }
    return list;
}

std::optional<int> X11Desktop::mainScreenIndex() const
{
    const QList<ScreenInfo> all = screens();
    if (all.isEmpty())
        return std::nullopt;
    if (const Window *active = find(m_state.active)) {
        const double top = all.first().frame.bottom();
        const QPointF centre(active->frame.center().x(), top - active->frame.center().y());
        for (qsizetype i = 0; i < all.size(); ++i) {
            if (mouseInRect(centre, all[i].frame))
                return int(i);
        }
    }
    return 0;
}

QPointF X11Desktop::mouseLocation() const
{
    if (m_failed)
        return {};
    xcb_connection_t *c = m_x->get();
    auto pointer = xcbReply(xcb_query_pointer_reply(c, xcb_query_pointer(c, m_x->root()), nullptr));
    drainQueued();
    if (!pointer)
        return {};
    const QList<ScreenInfo> all = screens();
    const double top = all.isEmpty() ? 0 : all.first().frame.bottom();
    return QPointF(pointer->root_x, top - pointer->root_y);
}


// --- sounds ---

void X11Desktop::beep()
{
    if (m_failed)
        return;
    xcb_bell(m_x->get(), 0);
    xcb_flush(m_x->get());
}
