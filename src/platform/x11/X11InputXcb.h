#pragma once

// The xcb headers this folder needs, in one place: xkb.h names a field `explicit`, which C++
// reserves.
#include <xcb/xcb.h>
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit
#include <xcb/xinput.h>
#include <xcb/xtest.h>
#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>

#include <cstdlib>
#include <functional>
#include <memory>

class QObject;
class LoopDescriptor;

namespace x11input {

struct XcbFree
{
    void operator()(void *p) const { std::free(p); }
};
template <typename T> using XcbPtr = std::unique_ptr<T, XcbFree>;
template <typename T> XcbPtr<T> xcbReply(T *reply)
{
    return XcbPtr<T>(reply);
}

// A connection of our own to the display (the environment's when null) with XKB set up on it:
// its screen's root, XKB's event base, the core keyboard and a fresh context. Closed with the
// object.
class XkbConnection
{
public:
    // nullptr when no display answers, it lacks XKB or no context can be made.
    static std::unique_ptr<XkbConnection> open(const char *display);
    ~XkbConnection();
    XkbConnection(const XkbConnection &) = delete;
    XkbConnection &operator=(const XkbConnection &) = delete;

    xcb_connection_t *conn = nullptr;
    xcb_window_t root = 0;
    uint8_t eventBase = 0;
    int32_t deviceID = -1;
    xkb_context *context = nullptr;

private:
    XkbConnection() = default;
};

// The core keyboard's changes: a new keyboard, a new map (its key types, symbols, modifier map and
// actions, and `moreMapParts`) and a change of group. Not flushed.
void selectKeyboardEvents(xcb_connection_t *conn, int32_t deviceID, uint16_t moreMapParts = 0);

// Runs `dispatch` when the connection's socket can be read, again while the replies it waited for
// left events queued in xcb, and each time `owner`'s event loop is about to sleep while xcb holds
// events already read: a reply read elsewhere can leave events queued with nothing left on the
// socket. Then `dispatch` is handed the first of those events to free (null otherwise); nothing
// is read from the socket before each sleep, only when it has something. The notifier is
// `owner`'s child.
LoopDescriptor *watchEvents(xcb_connection_t *conn, QObject *owner,
                            std::function<void(xcb_generic_event_t *queued)> dispatch);

// Hands `dispatch` the events xcb queued while waiting for replies, until none is left: for a
// watcher that asked the server outside its dispatcher. A loop that turns without sleeping
// (processEvents) never reaches watchEvents' check before each sleep.
void dispatchQueued(xcb_connection_t *conn, const std::function<void(xcb_generic_event_t *queued)> &dispatch);

// The event `queued` (which it clears) or else the next one on the connection, for a dispatcher
// of watchEvents; null when there is none.
inline xcb_generic_event_t *nextEvent(xcb_connection_t *conn, xcb_generic_event_t *&queued)
{
    xcb_generic_event_t *event = queued ? queued : xcb_poll_for_event(conn);
    queued = nullptr;
    return event;
}

} // namespace x11input
