#include "platform/Desktop.h"

#include "platform/IconTheme.h"
#include "platform/sim/SimDesktop.h"

#include <QPainter>
#include <atomic>
#include <cmath>

namespace {

std::atomic<Desktop *> g_installedDesktop{nullptr};

// Window-list values arrive loosely typed: numbers of any width, sometimes something else.
std::optional<double> windowListNumber(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Double:
    case QMetaType::Float:
        return value.toDouble();
    default:
        return std::nullopt;
    }
}

std::optional<qint64> windowListInteger(const QVariant &value, double lowest, double highest)
{
    const auto number = windowListNumber(value);
    if (!number || !std::isfinite(*number) || std::trunc(*number) != *number || *number < lowest
        || *number > highest)
        return std::nullopt;
    return qint64(*number);
}

std::optional<QRectF> windowListRect(const QVariant &value)
{
    if (value.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    const QVariantMap map = value.toMap();
    const auto x = windowListNumber(map.value(QStringLiteral("X")));
    const auto y = windowListNumber(map.value(QStringLiteral("Y")));
    const auto w = windowListNumber(map.value(QStringLiteral("Width")));
    const auto h = windowListNumber(map.value(QStringLiteral("Height")));
    if (!x || !y || !w || !h)
        return std::nullopt;
    return QRectF(*x, *y, *w, *h);
}

std::optional<AXElement> axElementValue(const QVariant &value)
{
    if (value.userType() != qMetaTypeId<AXElement>())
        return std::nullopt;
    const AXElement element = value.value<AXElement>();
    if (element.isNull())
        return std::nullopt;
    return element;
}

} // namespace

WindowObserver::WindowObserver(std::shared_ptr<AXObserver> observer, AXElement application)
    : m_observer(std::move(observer))
    , m_application(std::move(application))
{
}

qint32 WindowObserver::pid() const
{
    return m_observer->pid();
}

AXError WindowObserver::watch(WindowEvent event)
{
    return m_observer->addNotification(m_application, AXNotification::of(event));
}

AXError WindowObserver::unwatch(WindowEvent event)
{
    return m_observer->removeNotification(m_application, AXNotification::of(event));
}

AXError WindowObserver::watch(const AXElement &window, WindowEvent event)
{
    return m_observer->addNotification(window, AXNotification::of(event));
}

AXError WindowObserver::unwatch(const AXElement &window, WindowEvent event)
{
    return m_observer->removeNotification(window, AXNotification::of(event));
}

void WindowObserver::setScheduled(bool scheduled)
{
    m_observer->setScheduled(scheduled);
}

bool WindowObserver::isScheduled() const
{
    return m_observer->isScheduled();
}

Desktop &Desktop::shared()
{
    if (Desktop *installed = g_installedDesktop.load())
        return *installed;
    // The world the program sees when nothing scripted one: no other applications. Never freed,
    // so late users during shutdown still find it.
    static SimDesktop *const empty = [] {
        auto *desktop = new SimDesktop;
        desktop->setFollowsSystemScreens(true);
        return desktop;
    }();
    return *empty;
}

void Desktop::setShared(Desktop *desktop)
{
    g_installedDesktop.store(desktop);
}

std::optional<RunningApplication> Desktop::runningApplication(qint32 pid) const
{
    const QList<RunningApplication> apps = runningApplications();
    for (const RunningApplication &app : apps) {
        if (app.pid == pid)
            return app;
    }
    return std::nullopt;
}

std::optional<qint32> Desktop::runningApplicationAt(const QString &bundlePath) const
{
    for (const RunningApplication &app : runningApplications())
        if (app.bundlePath && *app.bundlePath == bundlePath)
            return app.pid;
    return std::nullopt;
}

QList<WindowInfo> Desktop::windowInfos(quint32 options) const
{
    QList<WindowInfo> windows;
    const QVariant answer = windowList(options, 0);
    if (answer.typeId() != QMetaType::QVariantList)
        return windows;
    const QVariantList records = answer.toList();
    for (const QVariant &item : records) {
        if (item.typeId() != QMetaType::QVariantMap)
            continue;
        const QVariantMap r = item.toMap();
        const auto layer = windowListInteger(r.value(QStringLiteral("kCGWindowLayer")), -1e18, 1e18);
        const auto number = windowListInteger(r.value(QStringLiteral("kCGWindowNumber")), 0, 4294967295.0);
        const auto pid = windowListInteger(r.value(QStringLiteral("kCGWindowOwnerPID")), -2147483648.0, 2147483647.0);
        const auto frame = windowListRect(r.value(QStringLiteral("kCGWindowBounds")));
        if (!layer || !number || !pid || !frame)
            continue;
        WindowInfo info;
        info.id = quint32(*number);
        info.pid = qint32(*pid);
        info.frame = *frame;
        info.layer = *layer;
        // A missing or non-numeric alpha leaves the window opaque.
        info.alpha = windowListNumber(r.value(QStringLiteral("kCGWindowAlpha"))).value_or(1.0);
        const QVariant name = r.value(QStringLiteral("kCGWindowName"));
        if (name.typeId() == QMetaType::QString)
            info.title = name.toString();
        const QVariant onScreen = r.value(QStringLiteral("kCGWindowIsOnscreen"));
        info.onScreen = onScreen.typeId() == QMetaType::Bool && onScreen.toBool();
        windows.append(info);
    }
    return windows;
}

std::optional<QList<AXElement>> Desktop::applicationWindows(qint32 pid, float timeout)
{
    AXElement application = createApplicationElement(pid);
    application.setMessagingTimeout(timeout);
    QVariant value;
    if (application.copyAttributeValue(AXAttribute::windows, &value) != AXError::Success
        || value.typeId() != QMetaType::QVariantList)
        return std::nullopt;
    // A list holding anything but windows is no answer either.
    QList<AXElement> windows;
    const QVariantList items = value.toList();
    for (const QVariant &item : items) {
        if (item.userType() != qMetaTypeId<AXElement>())
            return std::nullopt;
        const AXElement window = item.value<AXElement>();
        if (!window.isNull())
            windows.append(window);
    }
    return windows;
}

std::optional<AXElement> Desktop::focusedApplicationWindow(qint32 pid, float timeout)
{
    AXElement application = createApplicationElement(pid);
    application.setMessagingTimeout(timeout);
    QVariant value;
    if (application.copyAttributeValue(AXAttribute::focusedWindow, &value) != AXError::Success)
        return std::nullopt;
    return axElementValue(value);
}

std::optional<AXElement> Desktop::windowAt(const QPointF &position)
{
    AXElement element;
    if (copyElementAtPosition(position, &element) != AXError::Success || element.isNull())
        return std::nullopt;
    QVariant role;
    if (element.copyAttributeValue(AXAttribute::role, &role) == AXError::Success && role.toString() == AXRole::window)
        return element;
    QVariant owner;
    if (element.copyAttributeValue(AXAttribute::window, &owner) != AXError::Success)
        return std::nullopt;
    const std::optional<AXElement> window = axElementValue(owner);
    if (!window || window->pid() == ownPid())
        return std::nullopt;
    return window;
}

WindowKind Desktop::windowKind(const AXElement &window)
{
    QVariant value;
    const AXError error = window.copyAttributeValue(AXAttribute::subrole, &value);
    if (error == AXError::CannotComplete)
        return WindowKind::noAnswer;
    if (error != AXError::Success || value.typeId() != QMetaType::QString)
        return WindowKind::other;
    return value.toString() == AXRole::standardWindow ? WindowKind::standard : WindowKind::other;
}

std::optional<quint32> Desktop::windowID(const AXElement &window)
{
    quint32 number = 0;
    if (window.windowNumber(&number) != AXError::Success || number == 0)
        return std::nullopt;
    return number;
}

bool Desktop::isWindowMinimised(const AXElement &window)
{
    QVariant value;
    if (window.copyAttributeValue(AXAttribute::minimized, &value) != AXError::Success)
        return false;
    return value.typeId() == QMetaType::Bool && value.toBool();
}

std::optional<QString> Desktop::windowTitle(const AXElement &window)
{
    QVariant value;
    if (window.copyAttributeValue(AXAttribute::title, &value) != AXError::Success || value.typeId() != QMetaType::QString)
        return std::nullopt;
    return value.toString();
}

std::optional<QRectF> Desktop::windowFrame(const AXElement &window)
{
    QVariant position;
    if (window.copyAttributeValue(AXAttribute::position, &position) != AXError::Success)
        return std::nullopt;
    QVariant size;
    if (window.copyAttributeValue(AXAttribute::size, &size) != AXError::Success)
        return std::nullopt;
    const int positionType = position.typeId();
    const int sizeType = size.typeId();
    if ((positionType != QMetaType::QPointF && positionType != QMetaType::QPoint)
        || (sizeType != QMetaType::QSizeF && sizeType != QMetaType::QSize))
        return std::nullopt;
    return QRectF(position.toPointF(), size.toSizeF());
}

void Desktop::setWindowFrame(const AXElement &window, const QRectF &frame)
{
    window.setAttributeValue(AXAttribute::size, QVariant::fromValue(frame.size()));
    window.setAttributeValue(AXAttribute::position, QVariant::fromValue(frame.topLeft()));
}

void Desktop::setWindowMinimised(const AXElement &window, bool minimised)
{
    window.setAttributeValue(AXAttribute::minimized, minimised);
}

void Desktop::bringBackWindow(const AXElement &window)
{
    setWindowMinimised(window, false);
}

WindowHeldStates Desktop::windowHeldStates(const AXElement &window)
{
    Q_UNUSED(window);
    return {};
}

bool Desktop::setWindowHeldStates(const AXElement &window, const WindowHeldStates &states)
{
    Q_UNUSED(window);
    return !states.any();
}

WindowHeldStates Desktop::releaseWindowHeldStates(const AXElement &window)
{
    const WindowHeldStates held = windowHeldStates(window);
    if (held.any())
        setWindowHeldStates(window, WindowHeldStates{});
    return held;
}

void Desktop::makeMainWindow(const AXElement &window)
{
    window.setAttributeValue(AXAttribute::main, true);
}

void Desktop::raiseWindow(const AXElement &window)
{
    window.performAction(AXAction::raise);
}

bool Desktop::pressClose(const AXElement &window)
{
    QVariant button;
    if (window.isNull() || window.copyAttributeValue(AXAttribute::closeButton, &button) != AXError::Success)
        return false;
    const std::optional<AXElement> element = axElementValue(button);
    return element && element->performAction(AXAction::press) == AXError::Success;
}

void Desktop::bringApplicationToFront(qint32 pid, float timeout)
{
    AXElement application = createApplicationElement(pid);
    application.setMessagingTimeout(timeout);
    application.setAttributeValue(AXAttribute::frontmost, true);
}

std::shared_ptr<WindowObserver> Desktop::observeWindows(qint32 pid, WindowObserver::Callback callback, float timeout)
{
    std::shared_ptr<AXObserver> observer =
        createObserver(pid, [callback = std::move(callback)](const AXElement &element, const QString &notification) {
            const std::optional<WindowEvent> event = AXNotification::eventNamed(notification);
            if (event && callback)
                callback(element, *event);
        });
    if (!observer)
        return nullptr;
    AXElement application = createApplicationElement(pid);
    application.setMessagingTimeout(timeout);
    return std::make_shared<WindowObserver>(std::move(observer), std::move(application));
}

AXError Desktop::copyElementAtPosition(const QPointF &position, AXElement *element)
{
    Q_UNUSED(position);
    Q_UNUSED(element);
    return AXError::NoValue;
}

void Desktop::setSymbolicHotKeyEnabled(int hotKey, bool enabled)
{
    if (enabled)
        m_disabledSymbolicHotKeys.erase(hotKey);
    else
        m_disabledSymbolicHotKeys.insert(hotKey);
}

bool Desktop::isSymbolicHotKeyEnabled(int hotKey) const
{
    return !m_disabledSymbolicHotKeys.count(hotKey);
}

bool mouseInRect(const QPointF &point, const QRectF &rect)
{
    return point.x() >= rect.left() && point.x() < rect.left() + rect.width() && point.y() > rect.top()
           && point.y() <= rect.top() + rect.height();
}

QImage Desktop::genericApplicationIcon() const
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
        painter.setBrush(QColor(0xf4, 0xf5, 0xf7));
        painter.drawRoundedRect(QRectF(18, 18, 28, 28), 5, 5);
        return image;
    }();
    return icon;
}
