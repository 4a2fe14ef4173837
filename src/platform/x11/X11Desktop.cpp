#include "platform/x11/X11Desktop.h"

#include "platform/AXObserverSet.h"
#include "platform/AppActivation.h"
#include "platform/Bundle.h"
#include "platform/IconTheme.h"
#include "platform/Log.h"
#include "platform/ProcFsTable.h"
#include "platform/Workspace.h"
#include "platform/x11/X11CompoundText.h"
#include "platform/x11/X11DesktopEntries.h"
#include "platform/x11/XcbConnection.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QSocketNotifier>
#include <QTimer>

#include <xcb/composite.h>
#include <xcb/render.h>
#include <xcb/res.h>
#include <xcb/xcb_ewmh.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include <poll.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// A window's node carries its owner's pid above its id, below AXNode's flag bits.
constexpr quint64 pidMask = (quint64(1) << 29) - 1;
// Bounds on what a client or the window manager can make us read.
constexpr uint32_t maxClients = 4096;
constexpr uint32_t titleBytes = 4 * X11Desktop::titleLimit; // enough for titleLimit characters
constexpr int maxIconsInProperty = 32;
// How long a move, a resize or a state change may take to show.
constexpr int settleMs = 300;
// How long an activation may take to show (a change of desktop first, on some window managers).
constexpr int activateMs = 500;

quint64 windowNode(qint32 pid, quint32 id)
{
    return ((quint64(quint32(pid)) & pidMask) << 32) | id;
}

qint32 pidOfNode(quint64 node)
{
    if (AXNode::isApplication(node))
        return AXNode::pidOfApplication(node);
    return qint32((node >> 32) & pidMask);
}

quint32 idOfNode(quint64 node)
{
    return quint32(node & 0xFFFFFFFFu);
}

// A window's text property, read at most `titleBytes` long: UTF-8 when it says so, COMPOUND_TEXT
// through libX11 when `compound` is given, else Latin-1 (STRING, as libX11 reads it too). Control
// characters become blanks so that a title is always one line.
QString textOf(xcb_get_property_reply_t *reply, xcb_atom_t utf8, X11CompoundText *compound = nullptr,
               xcb_atom_t compoundType = XCB_ATOM_NONE)
{
    if (!reply || reply->format != 8 || reply->type == XCB_ATOM_NONE)
        return {};
    const int length = xcb_get_property_value_length(reply);
    QByteArray bytes(static_cast<const char *>(xcb_get_property_value(reply)), length);
    QString text;
    std::optional<QString> decoded;
    if (compound && compoundType != XCB_ATOM_NONE && reply->type == compoundType)
        decoded = compound->decode(bytes, reply->bytes_after > 0);
    if (decoded) {
        text = *decoded;
    } else if (reply->type == utf8) {
        // A cut may have split the last character: drop its leading bytes.
        if (reply->bytes_after > 0) {
            int back = 0;
            while (back < 4 && back < bytes.size() && (uchar(bytes.at(bytes.size() - 1 - back)) & 0xC0) == 0x80)
                ++back;
            if (back < bytes.size() && uchar(bytes.at(bytes.size() - 1 - back)) >= 0xC0)
                bytes.chop(back + 1);
        }
        text = QString::fromUtf8(bytes);
    } else {
        text = QString::fromLatin1(bytes);
    }
    const qsizetype nul = text.indexOf(QChar(0));
    if (nul >= 0)
        text.truncate(nul);
    if (text.size() > X11Desktop::titleLimit) {
        qsizetype cut = X11Desktop::titleLimit;
        if (text.at(cut - 1).isHighSurrogate())
            --cut;
        text.truncate(cut);
    }
    for (QChar &c : text) {
        if (c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() < 0xA0))
            c = QLatin1Char(' ');
    }
    return text;
}

std::optional<quint32> cardinalOf(xcb_get_property_reply_t *reply)
{
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply) < 4)
        return std::nullopt;
    return *static_cast<const quint32 *>(xcb_get_property_value(reply));
}

QList<quint32> cardinalsOf(xcb_get_property_reply_t *reply)
{
    QList<quint32> values;
    if (!reply || reply->format != 32)
        return values;
    const int count = xcb_get_property_value_length(reply) / 4;
    const auto *data = static_cast<const quint32 *>(xcb_get_property_value(reply));
    values.reserve(count);
    for (int i = 0; i < count; ++i)
        values.append(data[i]);
    return values;
}

QVariantMap boundsOf(const QRect &r)
{
    return {{QStringLiteral("X"), double(r.x())},
            {QStringLiteral("Y"), double(r.y())},
            {QStringLiteral("Width"), double(r.width())},
            {QStringLiteral("Height"), double(r.height())}};
}

// Whether the process runs this program's own executable (another copy of it): the same file,
// whatever path it was started by.
bool runsOwnExecutable(qint32 pid)
{
    struct stat own = {};
    struct stat other = {};
    const QByteArray path = "/proc/" + QByteArray::number(pid) + "/exe";
    return ::stat("/proc/self/exe", &own) == 0 && ::stat(path.constData(), &other) == 0 && own.st_dev == other.st_dev
           && own.st_ino == other.st_ino;
}

int waitReadable(int fd, int timeoutMs)
{
    pollfd pfd{fd, POLLIN, 0};
    return ::poll(&pfd, 1, std::max(0, timeoutMs));
}

} // namespace

struct X11Desktop::Atoms
{
    xcb_ewmh_connection_t ewmh{};
    bool ewmhReady = false;
    xcb_atom_t wmDeleteWindow = XCB_ATOM_NONE;
    xcb_atom_t wmChangeState = XCB_ATOM_NONE;
    xcb_atom_t opacity = XCB_ATOM_NONE;
    xcb_atom_t stamp = XCB_ATOM_NONE;
    xcb_atom_t compoundText = XCB_ATOM_NONE;
    QSet<xcb_atom_t> supported;

    ~Atoms()
    {
        if (ewmhReady)
            xcb_ewmh_connection_wipe(&ewmh);
    }
};

// Element requests land here and are answered from the window manager's state.
class X11Desktop::Backend final : public AXBackend
{
public:
    explicit Backend(X11Desktop *desktop)
        : desktop(desktop)
    {
    }

    AXError copyAttribute(quint64 node, const QString &attribute, QVariant *value, float timeout) override;
    AXError setAttribute(quint64 node, const QString &attribute, const QVariant &value, float timeout) override;
    AXError performAction(quint64 node, const QString &action, float timeout) override;
    AXError windowNumber(quint64 node, quint32 *number) override;
    qint32 pid(quint64 node) const override { return pidOfNode(node); }

    // The window behind a window or close-button node, when it is still the window the element
    // was made for (same id, same owner).
    const Window *windowOf(quint64 node) const
    {
        if (!desktop || AXNode::isApplication(node))
            return nullptr;
        desktop->ensureCurrent();
        const Window *w = desktop->find(idOfNode(node));
        return w && w->pid == pidOfNode(node) ? w : nullptr;
    }

    X11Desktop *desktop;
};

// --- opening ---

X11Desktop::X11Desktop()
    : m_atoms(std::make_unique<Atoms>())
    , m_entries(std::make_unique<X11DesktopEntries>())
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
    m_x = std::make_unique<XcbConnection>(display);
    if (!m_x->isValid()) {
        *why = m_x->error();
        return false;
    }
    xcb_connection_t *c = m_x->get();
    const xcb_window_t root = m_x->root();
    Atoms &a = *m_atoms;
    xcb_intern_atom_cookie_t *cookies = xcb_ewmh_init_atoms(c, &a.ewmh);
    if (!cookies || !xcb_ewmh_init_atoms_replies(&a.ewmh, cookies, nullptr)) {
        *why = QStringLiteral("ekranın atomları okunamadı");
        return false;
    }
    a.ewmhReady = true;
    a.wmDeleteWindow = m_x->atom("WM_DELETE_WINDOW");
    a.wmChangeState = m_x->atom("WM_CHANGE_STATE");
    a.opacity = m_x->atom("_NET_WM_WINDOW_OPACITY");
    a.stamp = m_x->atom("_TESSARAN_TIME");
    a.compoundText = m_x->atom("COMPOUND_TEXT");
    m_compoundText = std::make_unique<X11CompoundText>(display);

    // The window manager announces itself: the root names a check window that names itself.
    auto checkOf = [&](xcb_window_t w) -> xcb_window_t {
        auto reply = xcbReply(xcb_get_property_reply(
            c, xcb_get_property(c, 0, w, a.ewmh._NET_SUPPORTING_WM_CHECK, XCB_ATOM_WINDOW, 0, 1), nullptr));
        return cardinalOf(reply.get()).value_or(XCB_WINDOW_NONE);
    };
    const xcb_window_t check = checkOf(root);
    if (check == XCB_WINDOW_NONE || checkOf(check) != check) {
        *why = QStringLiteral("ekranda kendini duyuran (EWMH) bir pencere yöneticisi yok");
        return false;
    }
    auto name = xcbReply(xcb_get_property_reply(
        c, xcb_get_property(c, 0, check, a.ewmh._NET_WM_NAME, a.ewmh.UTF8_STRING, 0, 64), nullptr));
    m_wmName = textOf(name.get(), a.ewmh.UTF8_STRING);
    auto supported = xcbReply(xcb_get_property_reply(
        c, xcb_get_property(c, 0, root, a.ewmh._NET_SUPPORTED, XCB_ATOM_ATOM, 0, 1024), nullptr));
    for (quint32 atom : cardinalsOf(supported.get()))
        a.supported.insert(atom);

    // Who owns a window, from the server (X-Resource 1.2).
    const xcb_query_extension_reply_t *res = xcb_get_extension_data(c, &xcb_res_id);
    if (res && res->present) {
        auto version = xcbReply(xcb_res_query_version_reply(c, xcb_res_query_version(c, 1, 2), nullptr));
        m_resExtension = version && (version->server_major > 1 || (version->server_major == 1 && version->server_minor >= 2));
    }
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
        ++m_configureCount;
        m_lastConfigure.start();
        m_dirty = true;
        return;
    case XCB_DESTROY_NOTIFY:
        m_popups.remove(reinterpret_cast<const xcb_destroy_notify_event_t *>(event)->window);
        m_frames.clear();
        m_dirty = true;
        return;
    case XCB_REPARENT_NOTIFY:
        m_frames.clear();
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
        m_dirty = true;
        return;
    }
    case XCB_UNMAP_NOTIFY:
        if (m_popups.contains(reinterpret_cast<const xcb_unmap_notify_event_t *>(event)->window))
            return;
        m_dirty = true;
        return;
    default:
        return;
    }
}

void X11Desktop::onReadable()
{
    pump();
    if (m_structural)
        announce();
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

// --- reading the state ---

void X11Desktop::refresh()
{
    const bool structural = m_structural;
    m_dirty = false;
    m_structural = false;
    if (m_failed)
        return;
    xcb_connection_t *c = m_x->get();
    const xcb_window_t root = m_x->root();
    const Atoms &a = *m_atoms;
    const auto property = [c](xcb_window_t w, xcb_atom_t atom, xcb_atom_t type, uint32_t longs) {
        return xcb_get_property(c, 0, w, atom, type, 0, longs);
    };

    auto stackingC = property(root, a.ewmh._NET_CLIENT_LIST_STACKING, XCB_ATOM_WINDOW, maxClients);
    auto listC = property(root, a.ewmh._NET_CLIENT_LIST, XCB_ATOM_WINDOW, maxClients);
    auto activeC = property(root, a.ewmh._NET_ACTIVE_WINDOW, XCB_ATOM_WINDOW, 1);
    auto desktopC = property(root, a.ewmh._NET_CURRENT_DESKTOP, XCB_ATOM_CARDINAL, 1);
    auto workC = property(root, a.ewmh._NET_WORKAREA, XCB_ATOM_CARDINAL, 4 * 64);
    auto rootC = xcb_get_geometry(c, root);

    auto stacking = xcbReply(xcb_get_property_reply(c, stackingC, nullptr));
    auto list = xcbReply(xcb_get_property_reply(c, listC, nullptr));
    QList<quint32> ids = cardinalsOf(stacking.get());
    if (ids.isEmpty())
        ids = cardinalsOf(list.get()); // no stacking order published: the mapping order
    std::reverse(ids.begin(), ids.end());
    // Duplicates would list a window twice.
    QSet<quint32> seen;
    ids.erase(std::remove_if(ids.begin(), ids.end(),
                             [&](quint32 id) {
                                 if (id == 0 || seen.contains(id))
                                     return true;
                                 seen.insert(id);
                                 return false;
                             }),
              ids.end());
    orderByServerStacking(ids);

    State state;
    state.active = cardinalOf(xcbReply(xcb_get_property_reply(c, activeC, nullptr)).get()).value_or(0);
    state.currentDesktop = cardinalOf(xcbReply(xcb_get_property_reply(c, desktopC, nullptr)).get()).value_or(0);
    const QList<quint32> work = cardinalsOf(xcbReply(xcb_get_property_reply(c, workC, nullptr)).get());
    if (auto geometry = xcbReply(xcb_get_geometry_reply(c, rootC, nullptr)))
        state.root = QRect(0, 0, geometry->width, geometry->height);
    const qsizetype at = qsizetype(state.currentDesktop) * 4;
    if (at + 3 < work.size())
        state.workArea = QRect(int(work[at]), int(work[at + 1]), int(work[at + 2]), int(work[at + 3]));
    else if (work.size() >= 4)
        state.workArea = QRect(int(work[0]), int(work[1]), int(work[2]), int(work[3]));
    else
        state.workArea = state.root;

    struct Cookies
    {
        xcb_get_property_cookie_t netName, name, pid, wmClass, netState, type, desktop, extents, protocols,
            transient, opacity, strut, legacyStrut;
        xcb_get_geometry_cookie_t geometry;
        xcb_translate_coordinates_cookie_t position;
        xcb_res_query_client_ids_cookie_t owner;
    };
    std::vector<Cookies> cookies(size_t(ids.size()));
    for (qsizetype i = 0; i < ids.size(); ++i) {
        const xcb_window_t w = ids[i];
        Cookies &k = cookies[size_t(i)];
        k.netName = property(w, a.ewmh._NET_WM_NAME, a.ewmh.UTF8_STRING, titleBytes / 4);
        k.name = property(w, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, titleBytes / 4);
        k.pid = property(w, a.ewmh._NET_WM_PID, XCB_ATOM_CARDINAL, 1);
        k.wmClass = property(w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 128);
        k.netState = property(w, a.ewmh._NET_WM_STATE, XCB_ATOM_ATOM, 32);
        k.type = property(w, a.ewmh._NET_WM_WINDOW_TYPE, XCB_ATOM_ATOM, 16);
        k.desktop = property(w, a.ewmh._NET_WM_DESKTOP, XCB_ATOM_CARDINAL, 1);
        k.extents = property(w, a.ewmh._NET_FRAME_EXTENTS, XCB_ATOM_CARDINAL, 4);
        k.protocols = property(w, a.ewmh.WM_PROTOCOLS, XCB_ATOM_ATOM, 32);
        k.transient = property(w, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 1);
        k.opacity = property(w, a.opacity, XCB_ATOM_CARDINAL, 1);
        k.strut = property(w, a.ewmh._NET_WM_STRUT_PARTIAL, XCB_ATOM_CARDINAL, 12);
        k.legacyStrut = property(w, a.ewmh._NET_WM_STRUT, XCB_ATOM_CARDINAL, 4);
        k.geometry = xcb_get_geometry(c, w);
        k.position = xcb_translate_coordinates(c, w, root, 0, 0);
        if (m_resExtension) {
            xcb_res_client_id_spec_t wanted{w, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
            k.owner = xcb_res_query_client_ids(c, 1, &wanted);
        }
    }

    const auto typeName = [&a](xcb_atom_t type) -> QString {
        const xcb_ewmh_connection_t &e = a.ewmh;
        if (type == e._NET_WM_WINDOW_TYPE_NORMAL) return QStringLiteral("normal");
        if (type == e._NET_WM_WINDOW_TYPE_DIALOG) return QStringLiteral("dialog");
        if (type == e._NET_WM_WINDOW_TYPE_UTILITY) return QStringLiteral("utility");
        if (type == e._NET_WM_WINDOW_TYPE_TOOLBAR) return QStringLiteral("toolbar");
        if (type == e._NET_WM_WINDOW_TYPE_MENU) return QStringLiteral("menu");
        if (type == e._NET_WM_WINDOW_TYPE_SPLASH) return QStringLiteral("splash");
        if (type == e._NET_WM_WINDOW_TYPE_DOCK) return QStringLiteral("dock");
        if (type == e._NET_WM_WINDOW_TYPE_DESKTOP) return QStringLiteral("desktop");
        if (type == e._NET_WM_WINDOW_TYPE_NOTIFICATION) return QStringLiteral("notification");
        if (type == e._NET_WM_WINDOW_TYPE_DROPDOWN_MENU) return QStringLiteral("dropdown");
        if (type == e._NET_WM_WINDOW_TYPE_POPUP_MENU) return QStringLiteral("popup");
        if (type == e._NET_WM_WINDOW_TYPE_TOOLTIP) return QStringLiteral("tooltip");
        if (type == e._NET_WM_WINDOW_TYPE_COMBO) return QStringLiteral("combo");
        if (type == e._NET_WM_WINDOW_TYPE_DND) return QStringLiteral("dnd");
        return {};
    };

    for (qsizetype i = 0; i < ids.size(); ++i) {
        const Cookies &k = cookies[size_t(i)];
        auto netName = xcbReply(xcb_get_property_reply(c, k.netName, nullptr));
        auto name = xcbReply(xcb_get_property_reply(c, k.name, nullptr));
        auto pid = xcbReply(xcb_get_property_reply(c, k.pid, nullptr));
        auto wmClass = xcbReply(xcb_get_property_reply(c, k.wmClass, nullptr));
        auto netState = xcbReply(xcb_get_property_reply(c, k.netState, nullptr));
        auto type = xcbReply(xcb_get_property_reply(c, k.type, nullptr));
        auto desktop = xcbReply(xcb_get_property_reply(c, k.desktop, nullptr));
        auto extents = xcbReply(xcb_get_property_reply(c, k.extents, nullptr));
        auto protocols = xcbReply(xcb_get_property_reply(c, k.protocols, nullptr));
        auto transient = xcbReply(xcb_get_property_reply(c, k.transient, nullptr));
        auto opacity = xcbReply(xcb_get_property_reply(c, k.opacity, nullptr));
        auto strut = xcbReply(xcb_get_property_reply(c, k.strut, nullptr));
        auto legacyStrut = xcbReply(xcb_get_property_reply(c, k.legacyStrut, nullptr));
        auto geometry = xcbReply(xcb_get_geometry_reply(c, k.geometry, nullptr));
        auto position = xcbReply(xcb_translate_coordinates_reply(c, k.position, nullptr));
        XcbReply<xcb_res_query_client_ids_reply_t> owner(nullptr, &std::free);
        if (m_resExtension)
            owner = xcbReply(xcb_res_query_client_ids_reply(c, k.owner, nullptr));
        if (!geometry || !position)
            continue; // gone while we asked

        Window w;
        w.id = ids[i];
        w.title = textOf(netName.get(), a.ewmh.UTF8_STRING);
        if (w.title.isEmpty() && (!netName || netName->type == XCB_ATOM_NONE))
            w.title = textOf(name.get(), a.ewmh.UTF8_STRING, m_compoundText.get(), a.compoundText);
        w.claimedPid = qint32(cardinalOf(pid.get()).value_or(0));
        if (w.claimedPid < 0)
            w.claimedPid = 0;
        if (owner) {
            xcb_res_client_id_value_iterator_t it = xcb_res_query_client_ids_ids_iterator(owner.get());
            for (; it.rem; xcb_res_client_id_value_next(&it)) {
                // The value starts with the client id it answers (which parts were asked).
                [[maybe_unused]] const auto &[clientId, valueLength] = *it.data;
                if ((clientId.mask & XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID)
                    && xcb_res_client_id_value_value_length(it.data) >= 1) {
                    w.serverPid = qint32(*xcb_res_client_id_value_value(it.data));
                    break;
                }
            }
        }
        // The server knows who made the window; a client's own claim counts only without it.
        w.pid = w.serverPid > 0 ? w.serverPid : w.claimedPid;
        if (wmClass && wmClass->format == 8) {
            const QByteArray bytes(static_cast<const char *>(xcb_get_property_value(wmClass.get())),
                                   xcb_get_property_value_length(wmClass.get()));
            const QList<QByteArray> parts = bytes.split('\0');
            w.instanceName = QString::fromLocal8Bit(parts.value(0)).left(256);
            w.className = QString::fromLocal8Bit(parts.value(1)).left(256);
        }
        for (quint32 atom : cardinalsOf(netState.get())) {
            if (atom == a.ewmh._NET_WM_STATE_HIDDEN)
                w.minimized = true;
            else if (atom == a.ewmh._NET_WM_STATE_SKIP_TASKBAR)
                w.skipTaskbar = true;
            else if (atom == a.ewmh._NET_WM_STATE_ABOVE)
                w.above = true;
            else if (atom == a.ewmh._NET_WM_STATE_STICKY)
                w.sticky = true;
        }
        w.transientFor = cardinalOf(transient.get()).value_or(0);
        for (quint32 atom : cardinalsOf(type.get())) {
            w.type = typeName(atom);
            if (!w.type.isEmpty())
                break;
        }
        if (w.type.isEmpty())
            w.type = w.transientFor ? QStringLiteral("dialog") : QStringLiteral("normal");
        // A dialog, or any window that belongs to another (WM_TRANSIENT_FOR), is part of its
        // main window, whatever type it claims: window managers differ on listing them.
        w.standard = w.type == QLatin1String("normal") && !w.transientFor && !w.skipTaskbar;
        w.workspace = cardinalOf(desktop.get()).value_or(state.currentDesktop);
        for (quint32 atom : cardinalsOf(protocols.get())) {
            if (atom == a.wmDeleteWindow)
                w.deleteProtocol = true;
        }
        if (const auto o = cardinalOf(opacity.get()))
            w.alpha = double(*o) / double(0xFFFFFFFFu);
        const QList<quint32> e = cardinalsOf(extents.get());
        const int left = e.size() == 4 ? int(std::min<quint32>(e[0], 4096)) : 0;
        const int right = e.size() == 4 ? int(std::min<quint32>(e[1], 4096)) : 0;
        const int top = e.size() == 4 ? int(std::min<quint32>(e[2], 4096)) : 0;
        const int bottom = e.size() == 4 ? int(std::min<quint32>(e[3], 4096)) : 0;
        w.extents = QMargins(left, top, right, bottom);
        w.extentsKnown = e.size() == 4;
        const int border = geometry->border_width;
        w.client = QRect(position->dst_x, position->dst_y, geometry->width, geometry->height);
        w.frame = w.client.marginsAdded(QMargins(left + border, top + border, right + border, bottom + border));
        // The older _NET_WM_STRUT counts where a dock sets only that.
        QList<quint32> s = cardinalsOf(strut.get());
        if (s.size() < 4)
            s = cardinalsOf(legacyStrut.get());
        if (s.size() >= 4 && state.root.isValid()) {
            const QRect r = state.root;
            if (s[0] > 0)
                state.struts.append(QRect(0, 0, int(s[0]), r.height()));
            if (s[1] > 0)
                state.struts.append(QRect(r.width() - int(s[1]), 0, int(s[1]), r.height()));
            if (s[2] > 0)
                state.struts.append(QRect(0, 0, r.width(), int(s[2])));
            if (s[3] > 0)
                state.struts.append(QRect(0, r.height() - int(s[3]), r.width(), int(s[3])));
        }
        state.windows.push_back(std::move(w));
    }
    // Their properties (title, state, desktop) change without the root hearing of it.
    QSet<quint32> now;
    for (const Window &w : state.windows) {
        now.insert(w.id);
        if (!m_watched.contains(w.id)) {
            const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
            xcb_change_window_attributes(c, w.id, XCB_CW_EVENT_MASK, &events);
        }
    }
    m_watched = now;
    xcb_flush(c);
    const quint32 previousActive = m_state.active;
    m_state = std::move(state);
    if (structural)
        m_structural = true; // announce() still has to hear of it
    for (const Window &w : m_state.windows) {
        if (w.standard && w.pid > 0 && !m_apps.count(w.pid))
            addApplication(w);
    }
    if (const Window *active = find(m_state.active)) {
        if (App *owner = app(active->pid)) {
            // Only a change of the active window makes it the application's main one: a window
            // made main since then (the switcher's choice, still on its way) stays main.
            if (m_state.active != previousActive || !owner->focused)
                owner->focused = active->id;
            owner->hidden = false;
        }
    }
    drainQueued();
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

// --- applications ---

X11Desktop::App *X11Desktop::app(qint32 pid)
{
    const auto it = m_apps.find(pid);
    return it == m_apps.end() ? nullptr : &it->second;
}

const X11Desktop::App *X11Desktop::app(qint32 pid) const
{
    const auto it = m_apps.find(pid);
    return it == m_apps.end() ? nullptr : &it->second;
}

void X11Desktop::addApplication(const Window &window)
{
    const qint32 pid = window.pid;
    if (pid <= 0 || pid == ownPid())
        return;
    // The descriptor pins the process: its end wakes us, and a pid taken over later is not it.
    const int pidfd = int(::syscall(SYS_pidfd_open, pid, 0));
    if (pidfd < 0)
        return;
    const auto info = m_procs->fullInfo(pid);
    if (!info) {
        ::close(pidfd);
        return;
    }
    App &record = m_apps[pid];
    record.pid = pid;
    record.startMicros = info->startMicros;
    record.uid = info->uid;
    record.pidfd = pidfd;
    record.exitNotifier = new QSocketNotifier(qintptr(pidfd), QSocketNotifier::Read);
    QObject::connect(record.exitNotifier, &QSocketNotifier::activated, this, [this, pid] { applicationEnded(pid); });
    fillApplication(record, window);
}

void X11Desktop::fillApplication(App &record, const Window &window) const
{
    RunningApplication &info = record.info;
    info.pid = record.pid;
    info.activationPolicy = ActivationPolicy::Regular;
    const QString executable = QFileInfo(m_procs->executablePath(record.pid).value_or(QString())).fileName();
    if (const X11DesktopEntries::Entry *entry = m_entries->match(window.className, window.instanceName, executable)) {
        info.localizedName = entry->name;
        info.bundleID = entry->id;
        info.bundlePath = entry->path;
        record.desktopFile = entry->path;
        info.icon = X11DesktopEntries::icon(entry->icon, 64);
    } else {
        const QString name = !window.className.isEmpty() ? window.className : executable;
        if (!name.isEmpty())
            info.localizedName = name;
        if (!window.className.isEmpty())
            info.bundleID = window.className;
    }
    if (info.icon.isNull())
        info.icon = windowIcon(window.id);
    // Another copy of this program is this program: whatever spares our own bundle spares it.
    if (runsOwnExecutable(record.pid)) {
        const RunningApplication own = ownApplication();
        if (own.bundleID)
            info.bundleID = own.bundleID;
        info.localizedName = own.localizedName;
    }
}

void X11Desktop::applicationEnded(qint32 pid)
{
    const auto it = m_apps.find(pid);
    if (it == m_apps.end())
        return;
    const RunningApplication gone = it->second.info;
    const bool announced = it->second.announced;
    it->second.exitNotifier->setEnabled(false);
    it->second.exitNotifier->deleteLater();
    ::close(it->second.pidfd);
    m_apps.erase(it);
    if (announced)
        Q_EMIT applicationTerminated(gone);
}

RunningApplication X11Desktop::ownApplication() const
{
    RunningApplication own;
    own.pid = ownPid();
    const QString name = QCoreApplication::applicationName();
    own.localizedName = name.isEmpty() ? QStringLiteral("Tessaran") : name;
    if (const auto &bundle = Bundle::main(); bundle && !bundle->identifier().isEmpty())
        own.bundleID = bundle->identifier();
    own.activationPolicy = AppActivation::current() == AppActivation::Policy::regular ? ActivationPolicy::Regular
                                                                                       : ActivationPolicy::Accessory;
    return own;
}

QString X11Desktop::applicationName(qint32 pid) const
{
    ensureCurrent();
    if (pid == ownPid())
        return ownApplication().localizedName.value_or(QString());
    if (const App *a = app(pid))
        return a->info.localizedName.value_or(QString());
    for (const Window &w : m_state.windows) {
        if (w.pid == pid && !w.className.isEmpty())
            return w.className;
    }
    return {};
}

QImage X11Desktop::windowIcon(quint32 id) const
{
    // _NET_WM_ICON holds any number of (width, height, pixels) images, each as the client likes:
    // read the headers one by one and only the pixels of the largest image that fits the limit.
    xcb_connection_t *c = m_x->get();
    const xcb_atom_t atom = m_atoms->ewmh._NET_WM_ICON;
    uint32_t offset = 0;
    std::optional<std::pair<uint32_t, QSize>> best;
    for (int n = 0; n < maxIconsInProperty; ++n) {
        auto header = xcbReply(xcb_get_property_reply(c, xcb_get_property(c, 0, id, atom, XCB_ATOM_CARDINAL, offset, 2), nullptr));
        const QList<quint32> size = cardinalsOf(header.get());
        if (size.size() < 2 || size[0] == 0 || size[1] == 0)
            break;
        const quint64 pixels = quint64(size[0]) * quint64(size[1]);
        // What is left after the header, in 32-bit units: a claim larger than that is a lie.
        const quint64 left = header->bytes_after / 4;
        if (pixels > left)
            break;
        if (size[0] <= quint32(iconLimit) && size[1] <= quint32(iconLimit)
            && (!best || pixels > quint64(best->second.width()) * quint64(best->second.height())))
            best = {offset + 2, QSize(int(size[0]), int(size[1]))};
        if (quint64(offset) + 2 + pixels > 0xFFFFFFFFull)
            break;
        offset += 2 + uint32_t(pixels);
    }
    if (!best)
        return {};
    const QSize size = best->second;
    const uint32_t count = uint32_t(size.width() * size.height());
    auto data = xcbReply(xcb_get_property_reply(c, xcb_get_property(c, 0, id, atom, XCB_ATOM_CARDINAL, best->first, count), nullptr));
    if (!data || data->format != 32 || uint32_t(xcb_get_property_value_length(data.get()) / 4) < count)
        return {};
    QImage image(size, QImage::Format_ARGB32);
    const auto *pixels = static_cast<const quint32 *>(xcb_get_property_value(data.get()));
    for (int y = 0; y < size.height(); ++y)
        std::memcpy(image.scanLine(y), pixels + size_t(y) * size_t(size.width()), size_t(size.width()) * 4);
    return image;
}

QList<RunningApplication> X11Desktop::runningApplications() const
{
    ensureCurrent();
    QList<RunningApplication> list;
    list.append(ownApplication());
    for (const auto &[pid, record] : m_apps) {
        RunningApplication info = record.info;
        info.hidden = record.hidden;
        list.append(info);
    }
    return list;
}

std::optional<qint32> X11Desktop::frontmostApplicationPid() const
{
    ensureCurrent();
    const Window *active = find(m_state.active);
    if (!active || active->pid <= 0)
        return std::nullopt;
    if (active->pid == ownPid() || app(active->pid))
        return active->pid;
    return std::nullopt;
}

qint32 X11Desktop::ownPid() const
{
    return qint32(::getpid());
}

quint32 X11Desktop::focusedWindowOf(qint32 pid) const
{
    ensureCurrent();
    if (const Window *active = find(m_state.active); active && active->pid == pid)
        return active->id;
    if (const App *a = app(pid)) {
        if (const Window *w = find(a->focused); w && w->pid == pid)
            return w->id;
    }
    const Window *fallback = nullptr;
    for (const Window &w : m_state.windows) {
        if (w.pid != pid || !w.standard)
            continue;
        if (!w.minimized)
            return w.id;
        if (!fallback)
            fallback = &w;
    }
    return fallback ? fallback->id : 0;
}

bool X11Desktop::activateApplication(qint32 pid, unsigned options)
{
    Q_UNUSED(options);
    App *a = app(pid);
    if (!a)
        return pid == ownPid();
    a->hidden = false;
    // Its main window: the one last active or made main, which may be another than the active
    // window of the same process.
    ensureCurrent();
    const Window *main = find(a->focused);
    const quint32 target = main && main->pid == pid ? main->id : focusedWindowOf(pid);
    return target == 0 || activateWindow(target, pid);
}

bool X11Desktop::hideApplication(qint32 pid)
{
    App *a = app(pid);
    if (!a)
        return false;
    a->hiddenWindows.clear();
    for (const Window &w : windows()) {
        if (w.pid == pid && !w.minimized && setMinimized(w.id, pid, true, false))
            a->hiddenWindows.append(w.id);
    }
    a->hidden = true;
    return true;
}

bool X11Desktop::unhideApplication(qint32 pid)
{
    App *a = app(pid);
    if (!a)
        return false;
    a->hidden = false;
    // Back to front, so that the window in front before stays in front.
    const QList<quint32> hidden = std::exchange(a->hiddenWindows, {});
    for (auto it = hidden.crbegin(); it != hidden.crend(); ++it)
        setMinimized(*it, pid, false, false);
    return true;
}

bool X11Desktop::terminateApplication(qint32 pid)
{
    const App *a = app(pid);
    if (!a || pid == ownPid())
        return false;
    const quint64 startMicros = a->startMicros;
    // Quitting is asking each window to close, as its close button does, so that an application
    // with unsaved work can ask first. Only windows that take WM_DELETE_WINDOW: for any other the
    // window manager would kill the whole connection.
    QList<quint32> askable;
    for (const Window &w : windows()) {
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
    return m_procs->terminate(pid, startMicros) == ProcessTable::SignalResult::sent;
}

std::optional<QString> X11Desktop::applicationPath(const QString &bundleID) const
{
    if (const X11DesktopEntries::Entry *entry = m_entries->byId(bundleID))
        return entry->path;
    for (const auto &[pid, record] : m_apps) {
        if (record.info.bundleID == bundleID) {
            if (!record.desktopFile.isEmpty())
                return record.desktopFile;
            if (const auto exe = m_procs->executablePath(pid))
                return exe;
        }
    }
    return Workspace::shared().urlForApplication(bundleID);
}

QImage X11Desktop::iconForFile(const QString &path) const
{
    if (const X11DesktopEntries::Entry *entry = m_entries->byPath(path)) {
        const QImage image = X11DesktopEntries::icon(entry->icon, 64);
        if (!image.isNull())
            return image;
    }
    for (const auto &[pid, record] : m_apps) {
        if (!record.info.icon.isNull() && (record.desktopFile == path || m_procs->executablePath(pid) == path))
            return record.info.icon;
    }
    return genericApplicationIcon();
}

QImage X11Desktop::genericApplicationIcon() const
{
    static const QImage icon = [] {
        QImage image = IconTheme::image(QString::fromLatin1(IconTheme::genericApplication), 64);
        if (!image.isNull())
            return image;
        image = QImage(64, 64, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0x9a, 0xa3, 0xad));
        painter.drawRoundedRect(QRectF(6, 6, 52, 52), 12, 12);
        return image;
    }();
    return icon;
}

QString X11Desktop::displayNameAtPath(const QString &path) const
{
    if (const X11DesktopEntries::Entry *entry = m_entries->byPath(path))
        return entry->name;
    return QFileInfo(path).fileName();
}

bool X11Desktop::openURL(const QUrl &url)
{
    // The workspace's opener, as for every link: the desktop's default application, no shell.
    bool opened = false;
    Workspace::shared().openURL(url.toString(QUrl::FullyEncoded), true,
                                [&opened](const std::optional<FileSystem::Error> &error) { opened = !error; });
    return opened;
}

// --- window server ---

bool X11Desktop::isOnScreen(const Window &w) const
{
    if (w.minimized)
        return false;
    const App *a = app(w.pid);
    if (a && a->hidden)
        return false;
    return w.sticky || w.workspace == 0xFFFFFFFFu || w.workspace == m_state.currentDesktop;
}

QVariant X11Desktop::windowList(quint32 options, quint32 relativeToWindow) const
{
    Q_UNUSED(relativeToWindow);
    ensureCurrent();
    if (m_failed)
        return {};
    QVariantList list;
    for (const Window &w : m_state.windows) {
        if ((options & listOptionExcludeDesktopElements) && w.type == QLatin1String("desktop"))
            continue;
        const bool onScreen = isOnScreen(w);
        if ((options & listOptionOnScreenOnly) && !onScreen)
            continue;
        int layer = 0;
        if (w.type == QLatin1String("desktop"))
            layer = -2147483623;
        else if (w.type == QLatin1String("dock"))
            layer = 20;
        else if (w.type == QLatin1String("notification"))
            layer = 23;
        else if (w.type == QLatin1String("dialog") || w.transientFor)
            layer = 8; // a modal panel's level: never taken for a document window
        else if (w.above || w.type != QLatin1String("normal"))
            layer = 3;
        QVariantMap record;
        record.insert(QStringLiteral("kCGWindowLayer"), layer);
        record.insert(QStringLiteral("kCGWindowNumber"), w.id);
        record.insert(QStringLiteral("kCGWindowOwnerPID"), w.pid);
        const QString owner = w.pid == ownPid() ? ownApplication().localizedName.value_or(QString())
                              : app(w.pid)     ? app(w.pid)->info.localizedName.value_or(QString())
                                               : w.className;
        if (!owner.isEmpty())
            record.insert(QStringLiteral("kCGWindowOwnerName"), owner);
        record.insert(QStringLiteral("kCGWindowBounds"), boundsOf(w.frame));
        record.insert(QStringLiteral("kCGWindowAlpha"), w.alpha);
        record.insert(QStringLiteral("kCGWindowName"), w.title);
        if (onScreen)
            record.insert(QStringLiteral("kCGWindowIsOnscreen"), true);
        list.append(record);
    }
    return list;
}

// --- accessibility ---

AXError X11Desktop::Backend::copyAttribute(quint64 node, const QString &attribute, QVariant *value, float timeout)
{
    Q_UNUSED(timeout);
    if (!desktop)
        return AXError::InvalidUIElement;
    X11Desktop &d = *desktop;
    if (AXNode::isApplication(node)) {
        const qint32 pid = pidOfNode(node);
        d.ensureCurrent();
        const bool own = pid == d.ownPid();
        const App *a = d.app(pid);
        if (!a && !own)
            return AXError::InvalidUIElement;
        if (attribute == AXAttribute::role) {
            *value = AXRole::application;
        } else if (attribute == AXAttribute::title) {
            *value = own ? d.ownApplication().localizedName.value_or(QString()) : a->info.localizedName.value_or(QString());
        } else if (attribute == AXAttribute::windows) {
            QVariantList windows;
            for (const Window &w : d.m_state.windows) {
                if (w.pid == pid)
                    windows.append(QVariant::fromValue(AXElement(d.m_backend, windowNode(pid, w.id))));
            }
            *value = windows;
        } else if (attribute == AXAttribute::focusedWindow || attribute == AXAttribute::mainWindow) {
            const quint32 focused = d.focusedWindowOf(pid);
            if (!focused)
                return AXError::NoValue;
            *value = QVariant::fromValue(AXElement(d.m_backend, windowNode(pid, focused)));
        } else if (attribute == AXAttribute::frontmost) {
            *value = d.frontmostApplicationPid() == pid;
        } else if (attribute == AXAttribute::hidden) {
            *value = a && a->hidden;
        } else {
            return AXError::AttributeUnsupported;
        }
        return AXError::Success;
    }

    const Window *w = windowOf(AXNode::windowOf(node));
    if (!w)
        return AXError::InvalidUIElement;
    if (AXNode::isCloseButton(node)) {
        if (attribute == AXAttribute::role)
            *value = AXRole::button;
        else if (attribute == AXAttribute::subrole)
            *value = AXRole::closeButton;
        else
            return AXError::AttributeUnsupported;
        return AXError::Success;
    }
    if (attribute == AXAttribute::role) {
        *value = AXRole::window;
    } else if (attribute == AXAttribute::subrole) {
        if (w->standard)
            *value = AXRole::standardWindow;
        else if (w->type == QLatin1String("dialog") || w->transientFor)
            *value = AXRole::dialog;
        else if (w->type == QLatin1String("utility") || w->type == QLatin1String("toolbar"))
            *value = AXRole::floatingWindow;
        else
            *value = AXRole::unknown;
    } else if (attribute == AXAttribute::title) {
        *value = w->title;
    } else if (attribute == AXAttribute::minimized) {
        *value = w->minimized;
    } else if (attribute == AXAttribute::main) {
        *value = d.focusedWindowOf(w->pid) == w->id;
    } else if (attribute == AXAttribute::focused) {
        *value = d.m_state.active == w->id;
    } else if (attribute == AXAttribute::position) {
        *value = QPointF(w->frame.topLeft());
    } else if (attribute == AXAttribute::size) {
        *value = QSizeF(w->frame.size());
    } else if (attribute == AXAttribute::closeButton) {
        if (!d.canClose(*w))
            return AXError::NoValue;
        *value = QVariant::fromValue(AXElement(d.m_backend, AXNode::closeButtonOf(node)));
    } else {
        return AXError::AttributeUnsupported;
    }
    return AXError::Success;
}

AXError X11Desktop::Backend::setAttribute(quint64 node, const QString &attribute, const QVariant &value, float timeout)
{
    Q_UNUSED(timeout);
    if (!desktop)
        return AXError::InvalidUIElement;
    X11Desktop &d = *desktop;
    const bool isBool = value.typeId() == QMetaType::Bool;
    const qint32 pid = pidOfNode(node);
    if (AXNode::isApplication(node)) {
        if (!d.app(pid))
            return AXError::InvalidUIElement;
        if (attribute == AXAttribute::frontmost && isBool) {
            if (value.toBool())
                d.activateApplication(pid, 0);
            return AXError::Success;
        }
        if (attribute == AXAttribute::hidden && isBool) {
            value.toBool() ? d.hideApplication(pid) : d.unhideApplication(pid);
            return AXError::Success;
        }
        return isBool ? AXError::AttributeUnsupported : AXError::IllegalArgument;
    }
    if (AXNode::isCloseButton(node))
        return AXError::AttributeUnsupported;
    const Window *w = windowOf(node);
    if (!w)
        return AXError::InvalidUIElement;
    const quint32 id = w->id;
    if (attribute == AXAttribute::minimized && isBool)
        return d.setMinimized(id, pid, value.toBool(), true) ? AXError::Success : AXError::CannotComplete;
    if (attribute == AXAttribute::main && isBool) {
        if (value.toBool()) {
            if (App *a = d.app(pid))
                a->focused = id;
        }
        return AXError::Success;
    }
    if (attribute == AXAttribute::focused && isBool) {
        if (value.toBool())
            return d.activateWindow(id, pid) ? AXError::Success : AXError::CannotComplete;
        return AXError::Success;
    }
    if (attribute == AXAttribute::position && value.canConvert<QPointF>())
        return d.moveResize(id, pid, value.toPointF().toPoint(), std::nullopt) ? AXError::Success : AXError::CannotComplete;
    if (attribute == AXAttribute::size && value.canConvert<QSizeF>())
        return d.moveResize(id, pid, std::nullopt, value.toSizeF().toSize()) ? AXError::Success : AXError::CannotComplete;
    return AXError::AttributeUnsupported;
}

AXError X11Desktop::Backend::performAction(quint64 node, const QString &action, float timeout)
{
    Q_UNUSED(timeout);
    if (!desktop)
        return AXError::InvalidUIElement;
    if (AXNode::isApplication(node))
        return AXError::ActionUnsupported;
    X11Desktop &d = *desktop;
    const Window *w = windowOf(AXNode::windowOf(node));
    if (!w)
        return AXError::InvalidUIElement;
    const quint32 id = w->id;
    const qint32 pid = w->pid;
    if (AXNode::isCloseButton(node)) {
        if (action != AXAction::press)
            return AXError::ActionUnsupported;
        return d.closeWindow(id, pid) ? AXError::Success : AXError::CannotComplete;
    }
    if (action != AXAction::raise)
        return AXError::ActionUnsupported;
    return d.activateWindow(id, pid) ? AXError::Success : AXError::CannotComplete;
}

AXError X11Desktop::Backend::windowNumber(quint64 node, quint32 *number)
{
    if (!desktop || (AXNode::isApplication(node) || AXNode::isCloseButton(node)))
        return AXError::IllegalArgument;
    if (!windowOf(node))
        return AXError::InvalidUIElement;
    *number = idOfNode(node);
    return AXError::Success;
}

AXElement X11Desktop::createApplicationElement(qint32 pid)
{
    return AXElement(m_backend, AXNode::application(pid));
}

AXElement X11Desktop::elementOfWindow(quint32 id)
{
    const Window *w = find(id);
    return w ? AXElement(m_backend, windowNode(w->pid, id)) : AXElement();
}

std::shared_ptr<AXObserver> X11Desktop::createObserver(qint32 pid, AXObserver::Callback callback)
{
    ensureCurrent();
    if (!app(pid) && pid != ownPid())
        return nullptr;
    return m_observers.create(pid, std::move(callback), [this](const AXElement &element) {
        const quint64 node = element.node();
        if (!AXNode::isApplication(node) && !m_backend->windowOf(AXNode::windowOf(node)))
            return AXError::InvalidUIElement;
        return AXError::Success;
    });
}

AXError X11Desktop::copyElementAtPosition(const QPointF &position, AXElement *element)
{
    ensureCurrent();
    for (const Window &w : m_state.windows) {
        if (!isOnScreen(w) || w.type == QLatin1String("desktop"))
            continue;
        if (QRectF(w.frame).contains(position)) {
            *element = AXElement(m_backend, windowNode(w.pid, w.id));
            return AXError::Success;
        }
    }
    return AXError::NoValue;
}

void X11Desktop::notify(qint32 pid, quint64 registeredOn, quint64 elementNode, const QString &notification)
{
    m_observers.notify(pid, registeredOn, AXElement(m_backend, elementNode), notification);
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
    const QSet<quint32> gone = m_announcedWindows - now;
    QList<quint32> created;
    // Back to front, so that the window created last is told of last.
    for (auto it = state.windows.crbegin(); it != state.windows.crend(); ++it) {
        if (!m_announcedWindows.contains(it->id) || m_announcedOwners.value(it->id) != it->pid)
            created.append(it->id);
    }
    QList<std::pair<quint32, qint32>> destroyed;
    for (quint32 id : gone)
        destroyed.append({id, m_announcedOwners.value(id)});
    for (auto it = m_announcedOwners.constBegin(); it != m_announcedOwners.constEnd(); ++it) {
        if (now.contains(it.key()) && owners.value(it.key()) != it.value())
            destroyed.append({it.key(), it.value()});
    }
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
    for (const auto &[id, pid] : destroyed) {
        const quint64 node = windowNode(pid, id);
        notify(pid, node, node, AXNotification::elementDestroyed);
    }
    for (quint32 id : created) {
        const qint32 pid = owners.value(id);
        notify(pid, AXNode::application(pid), windowNode(pid, id), AXNotification::windowCreated);
    }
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
            notify(pid, AXNode::application(pid), windowNode(pid, state.active), AXNotification::focusedWindowChanged);
    }
}

// --- actions ---

bool X11Desktop::stillSame(quint32 id, qint32 pid)
{
    // Whatever the server has said about the window so far counts, and the process is the one
    // the application was seen as (a pid reused since then is another process).
    ensureCurrent();
    const Window *w = find(id);
    if (!w || w->pid != pid)
        return false;
    if (const App *a = app(pid)) {
        const auto info = m_procs->fullInfo(pid);
        if (!info || info->startMicros != a->startMicros)
            return false;
    }
    return true;
}

quint32 X11Desktop::timestamp()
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

bool X11Desktop::activateWindow(quint32 id, qint32 pid)
{
    if (!stillSame(id, pid))
        return false;
    // Raising a window, making its application frontmost and activating that application all
    // ask for the same window at once: one request does it, the window manager gets only one.
    // The burst is timed from its latest call, not its first: on a busy machine the calls
    // between may take longer than the gap that ends it.
    // A window minimised since is asked again, however soon.
    const Window *asked = find(id);
    const bool repeated = m_lastActivation.id == id && m_lastActivation.sent.isValid()
                          && m_lastActivation.sent.elapsed() < repeatMs && !(asked && asked->minimized);
    if (!repeated) {
        const quint32 time = timestamp();
        // As a pager does: to the window's desktop first. Asked for a window on another desktop,
        // some window managers only mark it as demanding attention.
        const Window *w = find(id);
        if (w && !w->sticky && w->workspace != 0xFFFFFFFFu && w->workspace != m_state.currentDesktop)
            xcb_ewmh_request_change_current_desktop(&m_atoms->ewmh, 0, w->workspace, time);
        xcb_ewmh_request_change_active_window(&m_atoms->ewmh, 0, id, XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER, time,
                                              m_state.active);
        xcb_flush(m_x->get());
        m_lastActivation.id = id;
        const bool active = waitFor(
            [&] {
                ensureCurrent();
                return m_state.active == id;
            },
            activateMs);
        if (!active)
            Log::notice(QStringLiteral("x11"), QStringLiteral("Pencere yöneticisi (%1) 0x%2 penceresini etkinleştirmedi")
                                                   .arg(m_wmName, QString::number(id, 16)));
    }
    m_lastActivation.sent.start();
    if (App *a = app(pid)) {
        a->focused = id;
        a->hidden = false;
    }
    return true;
}

bool X11Desktop::setMinimized(quint32 id, qint32 pid, bool minimized, bool wait)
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
        message.type = m_atoms->wmChangeState;
        message.data.data32[0] = 3; // IconicState
        xcb_send_event(m_x->get(), 0, m_x->root(),
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char *>(&message));
        xcb_flush(m_x->get());
    }
    if (wait) {
        waitFor(
            [&] {
                ensureCurrent();
                const Window *w = find(id);
                return !w || w->minimized == minimized;
            },
            settleMs);
    }
    return true;
}

bool X11Desktop::moveResize(quint32 id, qint32 pid, std::optional<QPoint> position, std::optional<QSize> size)
{
    if (!stillSame(id, pid))
        return false;
    const Window *w = find(id);
    if (!w->extentsKnown && m_atoms->supported.contains(m_atoms->ewmh._NET_REQUEST_FRAME_EXTENTS)) {
        // Not framed yet as far as we know: ask what the frame will be, so that the first move
        // already places the outer frame.
        xcb_ewmh_request_frame_extents(&m_atoms->ewmh, 0, id);
        xcb_flush(m_x->get());
        waitFor(
            [&] {
                ensureCurrent();
                const Window *now = find(id);
                return !now || now->extentsKnown;
            },
            settleMs);
        w = find(id);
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
    const int before = m_configureCount;
    xcb_ewmh_request_moveresize_window(&m_atoms->ewmh, 0, id, XCB_GRAVITY_NORTH_WEST, XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER,
                                       flags, x, y, width, height);
    xcb_flush(m_x->get());
    // The window manager may clamp the request: done when the frame is as asked, or when the
    // window has been configured and nothing more came for a moment.
    waitFor(
        [&] {
            ensureCurrent();
            const Window *now = find(id);
            if (!now || now->frame == target)
                return true;
            return m_configureCount != before && m_lastConfigure.isValid() && m_lastConfigure.elapsed() > 40;
        },
        settleMs);
    return true;
}

bool X11Desktop::canClose(const Window &w) const
{
    return m_atoms->supported.contains(m_atoms->ewmh._NET_CLOSE_WINDOW) || w.deleteProtocol;
}

bool X11Desktop::closeWindow(quint32 id, qint32 pid)
{
    if (!stillSame(id, pid))
        return false;
    const Window *w = find(id);
    const bool deleteProtocol = w->deleteProtocol;
    const quint32 time = timestamp();
    xcb_connection_t *c = m_x->get();
    if (m_atoms->supported.contains(m_atoms->ewmh._NET_CLOSE_WINDOW)) {
        xcb_ewmh_request_close_window(&m_atoms->ewmh, 0, id, time, XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER);
    } else if (deleteProtocol) {
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = id;
        message.type = m_atoms->ewmh.WM_PROTOCOLS;
        message.data.data32[0] = m_atoms->wmDeleteWindow;
        message.data.data32[1] = time;
        xcb_send_event(c, 0, id, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&message));
    } else {
        return false;
    }
    xcb_flush(c);
    return true;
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

void X11Desktop::orderByServerStacking(QList<quint32> &ids) const
{
    // Some window managers publish the stacking list from before a raise (IceWM updates it when
    // the focus moves, ahead of the restack). The server's own order of the frames is the truth.
    xcb_connection_t *c = m_x->get();
    const xcb_window_t root = m_x->root();
    auto rootTreeC = xcb_query_tree(c, root);
    // The frames not known yet: up the tree one level for all of them at a time.
    QHash<quint32, xcb_window_t> climbing;
    for (quint32 id : std::as_const(ids)) {
        if (!m_frames.contains(id))
            climbing.insert(id, id);
    }
    for (int depth = 0; depth < 16 && !climbing.isEmpty(); ++depth) {
        std::vector<std::pair<quint32, xcb_query_tree_cookie_t>> asked;
        asked.reserve(size_t(climbing.size()));
        for (auto it = climbing.cbegin(); it != climbing.cend(); ++it)
            asked.emplace_back(it.key(), xcb_query_tree(c, it.value()));
        for (const auto &[id, cookie] : asked) {
            auto tree = xcbReply(xcb_query_tree_reply(c, cookie, nullptr));
            if (!tree || tree->parent == XCB_WINDOW_NONE) {
                climbing.remove(id); // gone: its place stays the published one
            } else if (tree->parent == tree->root) {
                m_frames.insert(id, climbing.value(id));
                climbing.remove(id);
            } else {
                climbing.insert(id, tree->parent);
            }
        }
    }
    auto rootTree = xcbReply(xcb_query_tree_reply(c, rootTreeC, nullptr));
    if (!rootTree)
        return;
    // The root's children are bottom to top.
    const xcb_window_t *children = xcb_query_tree_children(rootTree.get());
    const int count = xcb_query_tree_children_length(rootTree.get());
    QHash<xcb_window_t, int> height;
    height.reserve(count);
    for (int i = 0; i < count; ++i)
        height.insert(children[i], i);
    for (quint32 id : std::as_const(ids)) {
        if (!height.contains(m_frames.value(id, XCB_WINDOW_NONE)))
            return; // a window not framed as expected: the published order as it is
    }
    std::stable_sort(ids.begin(), ids.end(),
                     [&](quint32 a, quint32 b) { return height.value(m_frames.value(a)) > height.value(m_frames.value(b)); });
}

// --- screen capture ---

quint32 X11Desktop::frameOf(quint32 id) const
{
    // The window manager's frame: the ancestor that is a child of the root.
    xcb_connection_t *c = m_x->get();
    xcb_window_t w = id;
    for (int depth = 0; depth < 16; ++depth) {
        auto tree = xcbReply(xcb_query_tree_reply(c, xcb_query_tree(c, w), nullptr));
        if (!tree)
            return 0;
        if (tree->parent == tree->root || tree->parent == XCB_WINDOW_NONE)
            return w;
        w = tree->parent;
    }
    return 0;
}

QImage X11Desktop::grabWindow(quint32 id, QSize size) const
{
    ensureCurrent();
    const Window *w = find(id);
    if (!w || w->minimized || m_failed)
        return {};
    xcb_connection_t *c = m_x->get();
    xcb_window_t frame = m_frames.value(id);
    if (!frame) {
        frame = frameOf(id);
        if (!frame)
            return {};
        m_frames.insert(id, frame);
    }
    auto geometry = xcbReply(xcb_get_geometry_reply(c, xcb_get_geometry(c, frame), nullptr));
    if (!geometry || geometry->width == 0 || geometry->height == 0 || (geometry->depth != 24 && geometry->depth != 32))
        return {};
    // The window's own picture includes its border.
    const int width = geometry->width + 2 * geometry->border_width;
    const int height = geometry->height + 2 * geometry->border_width;
    const int depth = geometry->depth;
    const xcb_render_pictformat_t format = depth == 32 ? m_argb32 : m_rgb24;
    xcb_pixmap_t pixmap = XCB_NONE;
    xcb_drawable_t source = frame;
    int outWidth = width, outHeight = height;
    std::vector<xcb_render_picture_t> pictures;
    xcb_pixmap_t scaled = XCB_NONE;
    if (m_composite) {
        pixmap = xcb_generate_id(c);
        xcb_composite_name_window_pixmap(c, frame, pixmap);
        source = pixmap;
        if (size.isValid() && format != XCB_NONE && (size.width() < width || size.height() < height)) {
            // Scaled by the server: a box filter as wide as the step keeps small text from
            // turning to noise.
            outWidth = std::max(1, std::min(size.width(), width));
            outHeight = std::max(1, std::min(size.height(), height));
            const double sx = double(width) / outWidth, sy = double(height) / outHeight;
            const xcb_render_picture_t from = xcb_generate_id(c), to = xcb_generate_id(c);
            scaled = xcb_generate_id(c);
            xcb_render_create_picture(c, from, pixmap, format, 0, nullptr);
            xcb_create_pixmap(c, uint8_t(depth), scaled, m_x->root(), uint16_t(outWidth), uint16_t(outHeight));
            xcb_render_create_picture(c, to, scaled, format, 0, nullptr);
            const auto fixed = [](double v) { return xcb_render_fixed_t(std::lround(v * 65536.0)); };
            xcb_render_transform_t transform{fixed(sx), 0, 0, 0, fixed(sy), 0, 0, 0, fixed(1)};
            xcb_render_set_picture_transform(c, from, transform);
            const int k = std::clamp(int(std::ceil(std::max(sx, sy))), 1, 7);
            if (m_convolution && k > 1) {
                std::vector<xcb_render_fixed_t> kernel{fixed(k), fixed(k)};
                kernel.insert(kernel.end(), size_t(k * k), fixed(1.0 / (k * k)));
                xcb_render_set_picture_filter(c, from, 11, "convolution", uint32_t(kernel.size()), kernel.data());
            } else {
                xcb_render_set_picture_filter(c, from, 8, "bilinear", 0, nullptr);
            }
            xcb_render_composite(c, XCB_RENDER_PICT_OP_SRC, from, XCB_NONE, to, 0, 0, 0, 0, 0, 0, uint16_t(outWidth),
                                 uint16_t(outHeight));
            pictures = {from, to};
            source = scaled;
        }
    }
    auto image = xcbReply(xcb_get_image_reply(
        c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, source, 0, 0, uint16_t(outWidth), uint16_t(outHeight), ~0u),
        nullptr));
    for (xcb_render_picture_t picture : pictures)
        xcb_render_free_picture(c, picture);
    if (scaled != XCB_NONE)
        xcb_free_pixmap(c, scaled);
    if (pixmap != XCB_NONE)
        xcb_free_pixmap(c, pixmap);
    xcb_flush(c);
    drainQueued();
    if (!image)
        return {};
    const int stride = outWidth * 4;
    if (xcb_get_image_data_length(image.get()) < stride * outHeight)
        return {}; // not 32 bits per pixel: no other format is used on today's servers
    // The reply's pixels are the picture's: no copy, freed with the image.
    xcb_get_image_reply_t *raw = image.release();
    return QImage(xcb_get_image_data(raw), outWidth, outHeight, stride,
                  depth == 32 ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32,
                  [](void *reply) { std::free(reply); }, raw);
}

void X11Desktop::requestShareableContent(bool excludeDesktopWindows, bool onScreenWindowsOnly,
                                         std::function<void(std::optional<ShareableContent>)> completion)
{
    ensureCurrent();
    std::optional<ShareableContent> content;
    if (!m_failed) {
        content = ShareableContent{};
        for (const Window &w : m_state.windows) {
            if (excludeDesktopWindows && w.type == QLatin1String("desktop"))
                continue;
            const bool onScreen = isOnScreen(w);
            if (onScreenWindowsOnly && !onScreen)
                continue;
            content->windows.append(ShareableWindow{w.id, w.pid, QRectF(w.frame), w.title, onScreen});
        }
    }
    QTimer::singleShot(0, this, [completion = std::move(completion), content]() { completion(content); });
}

void X11Desktop::captureWindowImage(quint32 windowID, const CaptureConfiguration &configuration,
                                    std::function<void(QImage)> completion)
{
    QPointer<X11Desktop> self(this);
    QTimer::singleShot(0, this, [self, windowID, configuration, completion = std::move(completion)]() {
        const QSize size(configuration.width, configuration.height);
        QImage image = self ? self->grabWindow(windowID, size) : QImage();
        if (!image.isNull() && configuration.width > 0 && configuration.height > 0
            && image.size() != QSize(configuration.width, configuration.height))
            image = image.scaled(configuration.width, configuration.height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        completion(image);
    });
}

// --- system keys and sounds ---

void X11Desktop::setSymbolicHotKeyEnabled(int hotKey, bool enabled)
{
    // X11 has no system switcher of its own to stand aside.
    if (enabled)
        m_disabledSymbolicHotKeys.erase(hotKey);
    else
        m_disabledSymbolicHotKeys.insert(hotKey);
}

bool X11Desktop::isSymbolicHotKeyEnabled(int hotKey) const
{
    return !m_disabledSymbolicHotKeys.count(hotKey);
}

void X11Desktop::beep()
{
    if (m_failed)
        return;
    xcb_bell(m_x->get(), 0);
    xcb_flush(m_x->get());
}
