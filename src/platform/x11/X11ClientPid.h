#pragma once

#include <QtGlobal>

#include <xcb/res.h>

// Who made a window, as the server knows it (the X resource extension): a client's own
// _NET_WM_PID is its claim, this is the server's answer. Asked without waiting, read from the reply.
namespace X11ClientPid {

xcb_res_query_client_ids_cookie_t ask(xcb_connection_t *c, xcb_window_t window);
// The process of the client that made the window; 0 when the reply does not say.
qint32 read(const xcb_res_query_client_ids_reply_t *reply);

} // namespace X11ClientPid
