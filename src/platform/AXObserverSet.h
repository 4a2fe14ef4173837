#pragma once

#include "platform/AXElement.h"

#include <memory>
#include <vector>

// How the desktops number their elements: an application's node carries its pid, a window's its
// owner's pid and the desktop's number of it, a close button's is its window's with one more bit.
namespace AXNode {

constexpr quint64 applicationBit = quint64(1) << 62;
constexpr quint64 closeButtonBit = quint64(1) << 61;

constexpr quint64 application(qint32 pid)
{
    return applicationBit | quint32(pid);
}

constexpr bool isApplication(quint64 node)
{
    return node & applicationBit;
}

constexpr qint32 pidOfApplication(quint64 node)
{
    return qint32(quint32(node & 0xFFFFFFFFu));
}

constexpr bool isCloseButton(quint64 node)
{
    return node & closeButtonBit;
}

constexpr quint64 closeButtonOf(quint64 window)
{
    return window | closeButtonBit;
}

// The window of a window or close-button node.
constexpr quint64 windowOf(quint64 node)
{
    return node & ~closeButtonBit;
}

// A window's node carries its owner's pid above the desktop's number of the window.
constexpr quint64 windowPidMask = (quint64(1) << 29) - 1;
static_assert((windowPidMask << 32) < closeButtonBit, "a window's pid must stay below the flag bits");

constexpr quint64 window(qint32 pid, quint32 id)
{
    return ((quint64(quint32(pid)) & windowPidMask) << 32) | id;
}

// The pid of an application, window or close-button node.
constexpr qint32 pidOf(quint64 node)
{
    return isApplication(node) ? pidOfApplication(node) : qint32((node >> 32) & windowPidMask);
}

// The window number of a window or close-button node.
constexpr quint32 idOf(quint64 node)
{
    return quint32(node & 0xFFFFFFFFu);
}

} // namespace AXNode

// The observers one desktop made and the delivery of its notifications to them. An observer hears
// a notification only while scheduled, for the pid it was made for and the element it registered
// on. Observers may outlive the set; they fail every request from then on.
class AXObserverSet
{
public:
    // Says whether an element can be registered on: Success, or the error to give.
    using Check = std::function<AXError(const AXElement &element)>;

    AXObserverSet() = default;
    AXObserverSet(const AXObserverSet &) = delete;
    AXObserverSet &operator=(const AXObserverSet &) = delete;
    ~AXObserverSet();

    std::shared_ptr<AXObserver> create(qint32 pid, AXObserver::Callback callback, Check check);
    // To the observers of `pid` registered for the notification on the node `registeredOn`;
    // `element` is what the notification is about.
    void notify(qint32 pid, quint64 registeredOn, const AXElement &element, const QString &notification);
    // A window event of `pid`'s window `window` (numbered `windowNode`), to the observers registered
    // where it is heard: on the application for a new window and a change of focus, on the window
    // itself for its going away.
    void notify(qint32 pid, WindowEvent event, quint64 windowNode, const AXElement &window);
    int size() const { return int(m_observers.size()); }

private:
    class Observer;
    friend class Observer;
    std::vector<Observer *> m_observers;
};
