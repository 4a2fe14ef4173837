#pragma once

// What the parts of X11Desktop share: the element backend, and the window list's bounds, property
// decoding and atoms (X11Properties.h). Only the X11Desktop*.cpp files include this.

#include "platform/AXObserverSet.h"
#include "platform/x11/X11Desktop.h"
#include "platform/x11/X11Properties.h"

#include <QSet>

#include <xcb/xcb_ewmh.h>

#include <algorithm>
#include <optional>

#include <poll.h>
#include <sys/stat.h>

namespace X11DesktopParts {

using namespace X11Properties;

// Bounds on what a client or the window manager can make us read (besides those of X11Properties).
constexpr int maxIconsInProperty = 32;
// How long a move, a resize or a state change may take to show.
constexpr int settleMs = 300;
// How long an activation may take to show (a change of desktop first, on some window managers).
constexpr int activateMs = 500;

inline QVariantMap boundsOf(const QRect &r)
{
    return {{QStringLiteral("X"), double(r.x())},
            {QStringLiteral("Y"), double(r.y())},
            {QStringLiteral("Width"), double(r.width())},
            {QStringLiteral("Height"), double(r.height())}};
}

inline int waitReadable(int fd, int timeoutMs)
{
    pollfd pfd{fd, POLLIN, 0};
    return ::poll(&pfd, 1, std::max(0, timeoutMs));
}

} // namespace X11DesktopParts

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
    qint32 pid(quint64 node) const override { return AXNode::pidOf(node); }

    // The window behind a window or close-button node, when it is still the window the element
    // was made for (same id, same owner).
    const Window *windowOf(quint64 node) const
    {
        if (!desktop || AXNode::isApplication(node))
            return nullptr;
        desktop->ensureCurrent();
        const Window *w = desktop->find(AXNode::idOf(node));
        return w && w->pid == AXNode::pidOf(node) ? w : nullptr;
    }

    X11Desktop *desktop;
};

