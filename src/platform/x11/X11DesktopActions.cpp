#include "platform/x11/X11DesktopParts.h"

#include "platform/AXFacts.h"

#include "platform/Log.h"
#include "platform/ProcFsTable.h"

#include <QDeadlineTimer>

using namespace X11DesktopParts;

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

namespace {

// The window list's layers: docks, panels and menus float above ordinary windows.
qint64 layerOf(const X11Desktop::Window &w)
{
    if (w.type == QLatin1String("desktop"))
        return -2147483623;
    if (w.type == QLatin1String("dock"))
        return 20;
    if (w.type == QLatin1String("notification"))
        return 23;
    if (w.type == QLatin1String("dialog") || w.transientFor)
        return 8; // a modal panel's level: never taken for a document window
    if (w.above || w.type != QLatin1String("normal"))
        return 3;
    return 0;
}

} // namespace

QList<const X11Desktop::Window *> X11Desktop::listedWindows(quint32 options) const
{
    ensureCurrent();
    QList<const Window *> listed;
    if (m_failed)
        return listed;
    listed.reserve(m_state.windows.size());
    for (const Window &w : m_state.windows) {
        if ((options & listOptionExcludeDesktopElements) && w.type == QLatin1String("desktop"))
            continue;
        if ((options & listOptionOnScreenOnly) && !isOnScreen(w))
            continue;
        listed.append(&w);
    }
    return listed;
}

QList<WindowInfo> X11Desktop::windowInfos(quint32 options) const
{
    const QList<const Window *> listed = listedWindows(options);
    QList<WindowInfo> list;
    list.reserve(listed.size());
    for (const Window *w : listed)
        list.append(WindowInfo{w->id, w->pid, QRectF(w->frame), w->title, layerOf(*w), w->alpha, isOnScreen(*w)});
    return list;
}

QVariant X11Desktop::windowList(quint32 options, quint32 relativeToWindow) const
{
    Q_UNUSED(relativeToWindow);
    // Straight from the state: the list is asked for on every switch, and typed records in between
    // would be built only to be taken apart again.
    const QList<const Window *> listed = listedWindows(options);
    if (m_failed)
        return {};
    QVariantList list;
    list.reserve(listed.size());
    for (const Window *w : listed) {
        QVariantMap record;
        record.insert(QStringLiteral("kCGWindowLayer"), int(layerOf(*w)));
        record.insert(QStringLiteral("kCGWindowNumber"), w->id);
        record.insert(QStringLiteral("kCGWindowOwnerPID"), w->pid);
        const App *a = w->pid == ownPid() ? nullptr : app(w->pid);
        const QString owner = w->pid == ownPid() ? ownApplication().localizedName.value_or(QString())
                              : a                 ? a->info.localizedName.value_or(QString())
                                                  : w->className;
        if (!owner.isEmpty())
            record.insert(QStringLiteral("kCGWindowOwnerName"), owner);
        record.insert(QStringLiteral("kCGWindowBounds"), boundsOf(w->frame));
        record.insert(QStringLiteral("kCGWindowAlpha"), w->alpha);
        record.insert(QStringLiteral("kCGWindowName"), w->title);
        if (isOnScreen(*w))
            record.insert(QStringLiteral("kCGWindowIsOnscreen"), true);
        list.append(record);
    }
    return list;
}


// --- the applications' windows, answered from the cached state ---

bool X11Desktop::knowsApplication(qint32 pid) const
{
    ensureCurrent();
    return app(pid) || pid == ownPid();
}

AXElement X11Desktop::windowElement(const Window &w) const
{
    return AXElement(m_backend, AXNode::window(w.pid, w.id));
}

QList<AXElement> X11Desktop::windowElementsOf(qint32 pid) const
{
    QList<AXElement> windows;
    for (const Window &w : m_state.windows) {
        if (w.pid == pid)
            windows.append(windowElement(w));
    }
    return windows;
}

std::optional<AXElement> X11Desktop::focusedElementOf(qint32 pid) const
{
    const Window *focused = find(focusedWindowOf(pid));
    return focused ? std::optional<AXElement>(windowElement(*focused)) : std::nullopt;
}

std::optional<AXApplicationFacts> X11Desktop::applicationFacts(qint32 pid) const
{
    if (!knowsApplication(pid))
        return std::nullopt;
    const App *a = app(pid);
    AXApplicationFacts facts;
    facts.title = (pid == ownPid() ? ownApplication() : a->info).localizedName.value_or(QString());
    facts.windows = windowElementsOf(pid);
    facts.focusedWindow = focusedElementOf(pid);
    facts.answersMainWindow = true;
    facts.frontmost = frontmostApplicationPid() == pid;
    facts.hidden = a && a->hidden;
    return facts;
}

AXWindowFacts X11Desktop::windowFacts(const Window &window) const
{
    const Window w = window; // reading the focus may read the state again
    AXWindowFacts facts;
    if (w.standard)
        facts.subrole = AXRole::standardWindow;
    else if (w.type == QLatin1String("dialog") || w.transientFor)
        facts.subrole = AXRole::dialog;
    else if (w.type == QLatin1String("utility") || w.type == QLatin1String("toolbar"))
        facts.subrole = AXRole::floatingWindow;
    else
        facts.subrole = AXRole::unknown;
    facts.title = w.title;
    facts.minimized = w.minimized;
    facts.main = focusedWindowOf(w.pid) == w.id;
    facts.focused = m_state.active == w.id;
    facts.frame = QRectF(w.frame);
    if (canClose(w))
        facts.closeButton = AXElement(m_backend, AXNode::closeButtonOf(AXNode::window(w.pid, w.id)));
    return facts;
}

const X11Desktop::Window *X11Desktop::windowOf(const AXElement &window) const
{
    if (!window.belongsTo(m_backend.get()) || AXNode::isCloseButton(window.node()))
        return nullptr;
    return m_backend->windowOf(window.node());
}

const X11Desktop::Window *X11Desktop::windowAtPoint(const QPointF &position) const
{
    ensureCurrent();
    for (const Window &w : m_state.windows) {
        if (isOnScreen(w) && w.type != QLatin1String("desktop") && QRectF(w.frame).contains(position))
            return &w;
    }
    return nullptr;
}

std::optional<QList<AXElement>> X11Desktop::applicationWindows(qint32 pid, float timeout)
{
    Q_UNUSED(timeout);
    if (!knowsApplication(pid))
        return std::nullopt;
    return windowElementsOf(pid);
}

std::optional<AXElement> X11Desktop::focusedApplicationWindow(qint32 pid, float timeout)
{
    Q_UNUSED(timeout);
    if (!knowsApplication(pid))
        return std::nullopt;
    return focusedElementOf(pid);
}

std::optional<AXElement> X11Desktop::windowAt(const QPointF &position)
{
    const Window *w = windowAtPoint(position);
    return w ? std::optional<AXElement>(windowElement(*w)) : std::nullopt;
}

WindowKind X11Desktop::windowKind(const AXElement &window)
{
    const Window *w = windowOf(window);
    return w && w->standard ? WindowKind::standard : WindowKind::other;
}

std::optional<quint32> X11Desktop::windowID(const AXElement &window)
{
    const Window *w = windowOf(window);
    return w ? std::optional<quint32>(w->id) : std::nullopt;
}

bool X11Desktop::isWindowMinimised(const AXElement &window)
{
    const Window *w = windowOf(window);
    return w && w->minimized;
}

std::optional<QString> X11Desktop::windowTitle(const AXElement &window)
{
    const Window *w = windowOf(window);
    return w ? std::optional<QString>(w->title) : std::nullopt;
}

std::optional<QRectF> X11Desktop::windowFrame(const AXElement &window)
{
    const Window *w = windowOf(window);
    return w ? std::optional<QRectF>(QRectF(w->frame)) : std::nullopt;
}

void X11Desktop::setWindowFrame(const AXElement &window, const QRectF &frame)
{
    const Window *w = windowOf(window);
    if (!w)
        return;
    const quint32 id = w->id;
    const qint32 pid = w->pid;
    // Two requests, the size first: the move then places the frame of the new size.
    moveResize(id, pid, std::nullopt, frame.size().toSize());
    if (windowOf(window))
        moveResize(id, pid, frame.topLeft().toPoint(), std::nullopt);
}

void X11Desktop::setWindowMinimised(const AXElement &window, bool minimised)
{
    if (const Window *w = windowOf(window))
        setMinimized(w->id, w->pid, minimised, true);
}

void X11Desktop::makeMainWindow(const AXElement &window)
{
    if (const Window *w = windowOf(window))
        makeMain(w->id, w->pid);
}

void X11Desktop::makeMain(quint32 id, qint32 pid)
{
    if (App *a = app(pid))
        a->focused = id;
}

void X11Desktop::raiseWindow(const AXElement &window)
{
    if (const Window *w = windowOf(window))
        activateWindow(w->id, w->pid);
}

bool X11Desktop::pressClose(const AXElement &window)
{
    const Window *w = windowOf(window);
    return w && canClose(*w) && closeWindow(w->id, w->pid);
}

void X11Desktop::bringApplicationToFront(qint32 pid, float timeout)
{
    Q_UNUSED(timeout);
    if (app(pid))
        activateApplication(pid, 0);
}


// --- accessibility ---

AXError X11Desktop::Backend::copyAttribute(quint64 node, const QString &attribute, QVariant *value, float timeout)
{
    Q_UNUSED(timeout);
    if (!desktop)
        return AXError::InvalidUIElement;
    X11Desktop &d = *desktop;
    if (AXNode::isApplication(node)) {
        const std::optional<AXApplicationFacts> facts = d.applicationFacts(AXNode::pidOf(node));
        return facts ? AXFacts::read(*facts, attribute, value) : AXError::InvalidUIElement;
    }
    const Window *w = windowOf(AXNode::windowOf(node));
    if (!w)
        return AXError::InvalidUIElement;
    if (AXNode::isCloseButton(node))
        return AXFacts::readCloseButton(attribute, value);
    return AXFacts::read(d.windowFacts(*w), attribute, value);
}

AXError X11Desktop::Backend::setAttribute(quint64 node, const QString &attribute, const QVariant &value, float timeout)
{
    Q_UNUSED(timeout);
    if (!desktop)
        return AXError::InvalidUIElement;
    X11Desktop &d = *desktop;
    const bool isBool = value.typeId() == QMetaType::Bool;
    const qint32 pid = AXNode::pidOf(node);
    if (AXNode::isApplication(node)) {
        if (!d.app(pid))
            return AXError::InvalidUIElement;
        AXFacts::ApplicationWrite write;
        if (const AXError decoded = AXFacts::decodeApplicationWrite(attribute, value, &write); decoded != AXError::Success)
            return decoded;
        if (write.what == AXFacts::ApplicationWrite::What::frontmost) {
            if (write.on)
                d.activateApplication(pid, 0);
        } else {
            write.on ? d.hideApplication(pid) : d.unhideApplication(pid);
        }
        return AXError::Success;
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
        if (value.toBool())
            d.makeMain(id, pid);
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
    *number = AXNode::idOf(node);
    return AXError::Success;
}

AXElement X11Desktop::createApplicationElement(qint32 pid)
{
    return AXElement(m_backend, AXNode::application(pid));
}

AXElement X11Desktop::elementOfWindow(quint32 id)
{
    const Window *w = find(id);
    return w ? AXElement(m_backend, AXNode::window(w->pid, id)) : AXElement();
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
    const Window *w = windowAtPoint(position);
    if (!w)
        return AXError::NoValue;
    *element = windowElement(*w);
    return AXError::Success;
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
