#include "platform/AXFacts.h"
#include "platform/x11/X11DesktopActions.h"
#include "platform/x11/X11DesktopBackend.h"
#include "platform/x11/X11DesktopParts.h"
#include "platform/x11/X11DesktopState.h"
#include "platform/x11/X11WindowChanges.h"

using namespace X11DesktopParts;

// --- window server ---

bool X11Desktop::isOnScreen(const Window &w) const
{
    if (w.minimized)
        return false;
    const X11DesktopApps::App *a = m_apps->app(w.pid);
    if (a && a->hidden)
        return false;
    return w.sticky || w.workspace == 0xFFFFFFFFu || w.workspace == m_state->state().currentDesktop;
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
    m_state->ensureCurrent();
    QList<const Window *> listed;
    if (m_state->failed())
        return listed;
    listed.reserve(m_state->state().windows.size());
    for (const Window &w : m_state->state().windows) {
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
        list.append(
            WindowInfo{w->id, w->pid, QRectF(w->frame), w->title, layerOf(*w), w->alpha, isOnScreen(*w)});
    return list;
}

QVariant X11Desktop::windowList(quint32 options, quint32 relativeToWindow) const
{
    Q_UNUSED(relativeToWindow);
    // Straight from the state: the list is asked for on every switch, and typed records in between
    // would be built only to be taken apart again.
    const QList<const Window *> listed = listedWindows(options);
    if (m_state->failed())
        return {};
    QVariantList list;
    list.reserve(listed.size());
    for (const Window *w : listed) {
        QVariantMap record;
        record.insert(QStringLiteral("kCGWindowLayer"), int(layerOf(*w)));
        record.insert(QStringLiteral("kCGWindowNumber"), w->id);
        record.insert(QStringLiteral("kCGWindowOwnerPID"), w->pid);
        const X11DesktopApps::App *a = w->pid == ownPid() ? nullptr : m_apps->app(w->pid);
        const QString owner = w->pid == ownPid()
                                  ? X11DesktopApps::ownApplication().localizedName.value_or(QString())
                              : a ? a->info.localizedName.value_or(QString())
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

AXElement X11Desktop::windowElement(const Window &w) const
{
    return AXElement(m_backend, AXNode::window(w.pid, w.id));
}

QList<AXElement> X11Desktop::windowElementsOf(qint32 pid) const
{
    QList<AXElement> windows;
    for (const Window &w : m_state->state().windows) {
        if (w.pid == pid)
            windows.append(windowElement(w));
    }
    return windows;
}

std::optional<AXElement> X11Desktop::focusedElementOf(qint32 pid) const
{
    const Window *focused = find(m_apps->focusedWindowOf(pid));
    return focused ? std::optional<AXElement>(windowElement(*focused)) : std::nullopt;
}

std::optional<AXApplicationFacts> X11Desktop::applicationFacts(qint32 pid) const
{
    if (!m_apps->knows(pid))
        return std::nullopt;
    const X11DesktopApps::App *a = m_apps->app(pid);
    AXApplicationFacts facts;
    facts.title =
        (pid == ownPid() ? X11DesktopApps::ownApplication() : a->info).localizedName.value_or(QString());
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
    facts.main = m_apps->focusedWindowOf(w.pid) == w.id;
    facts.focused = m_state->state().active == w.id;
    facts.frame = QRectF(w.frame);
    if (m_actions->canClose(w))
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
    m_state->ensureCurrent();
    for (const Window &w : m_state->state().windows) {
        if (isOnScreen(w) && w.type != QLatin1String("desktop") && QRectF(w.frame).contains(position))
            return &w;
    }
    return nullptr;
}

std::optional<QList<AXElement>> X11Desktop::applicationWindows(qint32 pid, float timeout)
{
    Q_UNUSED(timeout);
    if (!m_apps->knows(pid))
        return std::nullopt;
    // Between window managers the list is not all the application has.
    if (pid != X11DesktopApps::ownPid() && !m_changes->windowsKnown(pid))
        return std::nullopt;
    return windowElementsOf(pid);
}

std::optional<AXElement> X11Desktop::focusedApplicationWindow(qint32 pid, float timeout)
{
    Q_UNUSED(timeout);
    if (!m_apps->knows(pid))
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
    // One request for the place and the size: the window manager answers it as one, also when
    // it keeps one of them (a window of a fixed size still moves).
    m_actions->moveResize(w->id, w->pid, frame.topLeft().toPoint(), frame.size().toSize());
}

void X11Desktop::setWindowMinimised(const AXElement &window, bool minimised)
{
    if (const Window *w = windowOf(window))
        m_actions->setMinimized(w->id, w->pid, minimised, true);
}

void X11Desktop::bringBackWindow(const AXElement &window)
{
    if (const Window *w = windowOf(window))
        m_actions->bringBack(w->id, w->pid);
}

WindowHeldStates X11Desktop::windowHeldStates(const AXElement &window)
{
    const Window *w = windowOf(window);
    return w ? w->held : WindowHeldStates{};
}

bool X11Desktop::setWindowHeldStates(const AXElement &window, const WindowHeldStates &states)
{
    const Window *w = windowOf(window);
    return w && m_actions->setHeldStates(w->id, w->pid, states);
}

WindowHeldStates X11Desktop::releaseWindowHeldStates(const AXElement &window)
{
    const Window *w = windowOf(window);
    if (!w || !w->held.any())
        return {};
    WindowHeldStates seen;
    m_actions->setHeldStates(w->id, w->pid, WindowHeldStates{}, &seen);
    return seen;
}

void X11Desktop::makeMainWindow(const AXElement &window)
{
    if (const Window *w = windowOf(window))
        m_actions->makeMain(w->id, w->pid);
}

void X11Desktop::raiseWindow(const AXElement &window)
{
    if (const Window *w = windowOf(window))
        m_actions->activateWindow(w->id, w->pid);
}

bool X11Desktop::pressClose(const AXElement &window)
{
    const Window *w = windowOf(window);
    return w && m_actions->canClose(*w) && m_actions->closeWindow(w->id, w->pid);
}

void X11Desktop::bringApplicationToFront(qint32 pid, float timeout)
{
    Q_UNUSED(timeout);
    if (m_apps->app(pid))
        m_actions->activateApplication(pid);
}

// --- accessibility ---

AXError X11Desktop::Backend::copyAttribute(quint64 node, const QString &attribute, QVariant *value,
                                           float timeout)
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

AXError X11Desktop::Backend::setAttribute(quint64 node, const QString &attribute, const QVariant &value,
                                          float timeout)
{
    Q_UNUSED(timeout);
    if (!desktop)
        return AXError::InvalidUIElement;
    X11Desktop &d = *desktop;
    const bool isBool = value.typeId() == QMetaType::Bool;
    const qint32 pid = AXNode::pidOf(node);
    if (AXNode::isApplication(node)) {
        if (!d.m_apps->app(pid))
            return AXError::InvalidUIElement;
        AXFacts::ApplicationWrite write;
        if (const AXError decoded = AXFacts::decodeApplicationWrite(attribute, value, &write);
            decoded != AXError::Success)
            return decoded;
        if (write.what == AXFacts::ApplicationWrite::What::frontmost) {
            if (write.on)
                d.m_actions->activateApplication(pid);
        } else {
            write.on ? d.m_actions->hideApplication(pid) : d.m_actions->unhideApplication(pid);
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
        return d.m_actions->setMinimized(id, pid, value.toBool(), true) ? AXError::Success
                                                                        : AXError::CannotComplete;
    if (attribute == AXAttribute::main && isBool) {
        if (value.toBool())
            d.m_actions->makeMain(id, pid);
        return AXError::Success;
    }
    if (attribute == AXAttribute::focused && isBool) {
        if (value.toBool())
            return d.m_actions->activateWindow(id, pid) ? AXError::Success : AXError::CannotComplete;
        return AXError::Success;
    }
    if (attribute == AXAttribute::position && value.canConvert<QPointF>())
        return d.m_actions->moveResize(id, pid, value.toPointF().toPoint(), std::nullopt)
                   ? AXError::Success
                   : AXError::CannotComplete;
    if (attribute == AXAttribute::size && value.canConvert<QSizeF>())
        return d.m_actions->moveResize(id, pid, std::nullopt, value.toSizeF().toSize())
                   ? AXError::Success
                   : AXError::CannotComplete;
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
        return d.m_actions->closeWindow(id, pid) ? AXError::Success : AXError::CannotComplete;
    }
    if (action != AXAction::raise)
        return AXError::ActionUnsupported;
    return d.m_actions->activateWindow(id, pid) ? AXError::Success : AXError::CannotComplete;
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
    m_state->ensureCurrent();
    if (!m_apps->app(pid) && pid != ownPid())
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
