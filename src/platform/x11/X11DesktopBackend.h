#pragma once

// The element tree's end of the X11 desktop: X11Desktop.cpp and X11DesktopElements.cpp.

#include "platform/x11/X11Desktop.h"
#include "platform/x11/X11DesktopState.h"

// Element requests land here and are answered from the window manager's state.
class X11Desktop::Backend final : public AXBackend
{
public:
    explicit Backend(X11Desktop *desktop) : desktop(desktop) {}

    AXError copyAttribute(quint64 node, const QString &attribute, QVariant *value, float timeout) override;
    AXError setAttribute(quint64 node, const QString &attribute, const QVariant &value,
                         float timeout) override;
    AXError performAction(quint64 node, const QString &action, float timeout) override;
    AXError windowNumber(quint64 node, quint32 *number) override;
    qint32 pid(quint64 node) const override { return AXNode::pidOf(node); }

    // The window behind a window or close-button node, when it is still the window the element
    // was made for (same id, same owner).
    const Window *windowOf(quint64 node) const
    {
        if (!desktop || AXNode::isApplication(node))
            return nullptr;
        desktop->m_state->ensureCurrent();
        const Window *w = desktop->find(AXNode::idOf(node));
        return w && w->pid == AXNode::pidOf(node) ? w : nullptr;
    }

    X11Desktop *desktop;
};
