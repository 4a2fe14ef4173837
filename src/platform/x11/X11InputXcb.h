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
class QSocketNotifier;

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

// A connection of our own to the display (the environment's when null) and its screen's root;
// no connection when either is missing.
struct Screen
{
    xcb_connection_t *conn = nullptr;
    xcb_window_t root = 0;
};
inline Screen connectScreen(const char *display)
{
    int screenNumber = 0;
    xcb_connection_t *conn = xcb_connect(display, &screenNumber);
    if (!conn || xcb_connection_has_error(conn)) {
        if (conn)
            xcb_disconnect(conn);
        return {};
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(conn));
    for (int i = 0; i < screenNumber && it.rem; ++i)
        xcb_screen_next(&it);
    if (!it.rem) {
        xcb_disconnect(conn);
        return {};
    }
    return {conn, it.data->root};
}

// The XKB extension on the connection, the core keyboard's device and a fresh context; false
// when the server lacks the extension or the context cannot be made.
inline bool setUpXkb(xcb_connection_t *conn, uint8_t *eventBase, int32_t *deviceID, xkb_context **context)
{
    uint16_t major = 0;
    uint16_t minor = 0;
    uint8_t error = 0;
    if (!xkb_x11_setup_xkb_extension(conn, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
                                     XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, &major, &minor, eventBase, &error))
        return false;
    *deviceID = xkb_x11_get_core_keyboard_device_id(conn);
    *context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    return *deviceID >= 0 && *context;
}

// The core keyboard's changes: a new keyboard, a new map (its key types, symbols, modifier map and
// actions, and `moreMapParts`) and a change of group. Not flushed.
void selectKeyboardEvents(xcb_connection_t *conn, int32_t deviceID, uint16_t moreMapParts = 0);

// Runs `dispatch` when the connection's socket can be read, and each time `owner`'s event loop is
// about to sleep while the connection holds: a reply read elsewhere can leave events queued in xcb
// with nothing left on the socket. The notifier is `owner`'s child.
QSocketNotifier *watchEvents(xcb_connection_t *conn, QObject *owner, std::function<void()> dispatch);

} // namespace x11input
