#include "platform/x11/X11DesktopParts.h"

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
