#pragma once

#include <QMetaType>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

// Other applications' elements: an application, one of its windows, or a window's close button.
// Each desktop answers them its own way: the X11 desktop from the window manager's published
// state, the simulated one (sim/SimDesktop.h) from the world a test scripts. Callers use the
// typed window calls of Desktop; the tree underneath keeps attributes read and written by name
// (the names below), actions, a messaging time-out per element, and observers of notifications,
// so that a scripted world can answer anything, malformed values too.
//
// Attribute values are loosely typed: bool, QString, QPointF (position), QSizeF (size),
// AXElement, or a QVariantList of elements. An element reference is shared: copies refer to the
// same element and share its messaging time-out.

enum class AXError : int {
    Success = 0,
    Failure = -25200,
    IllegalArgument = -25201,
    InvalidUIElement = -25202,
    InvalidUIElementObserver = -25203,
    CannotComplete = -25204,
    AttributeUnsupported = -25205,
    ActionUnsupported = -25206,
    NotificationUnsupported = -25207,
    NotImplemented = -25208,
    NotificationAlreadyRegistered = -25209,
    NotificationNotRegistered = -25210,
    APIDisabled = -25211,
    NoValue = -25212,
};

// The names of the tree; no other spelling of them is used.
namespace AXAttribute {
inline const QString role = QStringLiteral("AXRole");
inline const QString subrole = QStringLiteral("AXSubrole");
inline const QString title = QStringLiteral("AXTitle");
inline const QString windows = QStringLiteral("AXWindows");
inline const QString window = QStringLiteral("AXWindow"); // the window a part belongs to
inline const QString focusedWindow = QStringLiteral("AXFocusedWindow");
inline const QString mainWindow = QStringLiteral("AXMainWindow");
inline const QString frontmost = QStringLiteral("AXFrontmost");
inline const QString hidden = QStringLiteral("AXHidden");
inline const QString minimized = QStringLiteral("AXMinimized");
inline const QString main = QStringLiteral("AXMain");
inline const QString focused = QStringLiteral("AXFocused");
inline const QString position = QStringLiteral("AXPosition");
inline const QString size = QStringLiteral("AXSize");
inline const QString closeButton = QStringLiteral("AXCloseButton");
} // namespace AXAttribute

// Values of AXAttribute::role and AXAttribute::subrole.
namespace AXRole {
inline const QString application = QStringLiteral("AXApplication");
inline const QString window = QStringLiteral("AXWindow");
inline const QString button = QStringLiteral("AXButton");
inline const QString closeButton = QStringLiteral("AXCloseButton");
inline const QString standardWindow = QStringLiteral("AXStandardWindow");
inline const QString dialog = QStringLiteral("AXDialog");
inline const QString floatingWindow = QStringLiteral("AXFloatingWindow");
inline const QString unknown = QStringLiteral("AXUnknown");
} // namespace AXRole

namespace AXAction {
inline const QString raise = QStringLiteral("AXRaise");
inline const QString press = QStringLiteral("AXPress");
} // namespace AXAction

// What a window observer hears of.
enum class WindowEvent {
    created,      // the application opened a window (heard on the application)
    destroyed,    // the window went away (heard on the window)
    focusChanged, // another window of the application has the focus (heard on the application)
};

namespace AXNotification {
inline const QString windowCreated = QStringLiteral("AXWindowCreated");
inline const QString elementDestroyed = QStringLiteral("AXUIElementDestroyed");
inline const QString focusedWindowChanged = QStringLiteral("AXFocusedWindowChanged");

// The tree's name of a window event, and the event a name stands for.
const QString &of(WindowEvent event);
std::optional<WindowEvent> eventNamed(const QString &notification);
} // namespace AXNotification

// What an element reference talks to; each desktop implements it.
class AXBackend
{
public:
    virtual ~AXBackend() = default;
    // `timeout` is the caller's messaging time-out in seconds, 0 for the system default.
    virtual AXError copyAttribute(quint64 node, const QString &attribute, QVariant *value, float timeout) = 0;
    virtual AXError setAttribute(quint64 node, const QString &attribute, const QVariant &value, float timeout) = 0;
    virtual AXError performAction(quint64 node, const QString &action, float timeout) = 0;
    // The window server's number of a window element (the private window-number call).
    virtual AXError windowNumber(quint64 node, quint32 *number) = 0;
    virtual qint32 pid(quint64 node) const = 0;
};

class AXElement
{
public:
    AXElement() = default;
    AXElement(std::shared_ptr<AXBackend> backend, quint64 node);

    bool isNull() const { return !m_d; }
    qint32 pid() const;
    quint64 node() const;
    // Whether the element was made by this backend (a desktop answers only its own elements).
    bool belongsTo(const AXBackend *backend) const;
    // The element's hash (as CFHash gives it): equal for equal elements, stable while it exists.
    quint64 hashValue() const;

    AXError copyAttributeValue(const QString &attribute, QVariant *value) const;
    AXError setAttributeValue(const QString &attribute, const QVariant &value) const;
    AXError performAction(const QString &action) const;
    AXError windowNumber(quint32 *number) const;

    // Seconds that one request may wait for the application; 0 means the system default.
    void setMessagingTimeout(float seconds);
    float messagingTimeout() const;

    // Same element (not merely the same reference).
    friend bool operator==(const AXElement &a, const AXElement &b);

private:
    struct Data
    {
        std::weak_ptr<AXBackend> backend;
        quint64 node = 0;
        float timeout = 0;
    };
    std::shared_ptr<Data> m_d;
};

Q_DECLARE_METATYPE(AXElement)

// An accessibility observer of one application. Its callback receives the element that the
// notification is about and the notification's name. Notifications are delivered only while the
// observer's run-loop source is scheduled on the main run loop.
class AXObserver
{
public:
    using Callback = std::function<void(const AXElement &element, const QString &notification)>;

    virtual ~AXObserver() = default;
    virtual qint32 pid() const = 0;
    virtual AXError addNotification(const AXElement &element, const QString &notification) = 0;
    virtual AXError removeNotification(const AXElement &element, const QString &notification) = 0;
    // Adds (true) or removes (false) the run-loop source in the main run loop's default mode.
    virtual void setScheduled(bool scheduled) = 0;
    virtual bool isScheduled() const = 0;
};
