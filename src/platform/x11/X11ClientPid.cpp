#include "platform/x11/X11ClientPid.h"

namespace {

// The query's id record (client and mask), its type taken from the request's own signature.
template <typename Id>
xcb_res_query_client_ids_cookie_t askWith(xcb_res_query_client_ids_cookie_t (*query)(xcb_connection_t *, uint32_t,
                                                                                    const Id *),
                                          xcb_connection_t *c, xcb_window_t window)
{
    const Id wanted{window, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
    return query(c, 1, &wanted);
}

} // namespace

namespace X11ClientPid {

xcb_res_query_client_ids_cookie_t ask(xcb_connection_t *c, xcb_window_t window)
{
    return askWith(&xcb_res_query_client_ids, c, window);
}

qint32 read(const xcb_res_query_client_ids_reply_t *reply)
{
    if (!reply)
        return 0;
    for (auto it = xcb_res_query_client_ids_ids_iterator(reply); it.rem; xcb_res_client_id_value_next(&it)) {
        // The value starts with the client id it answers (which parts were asked).
        [[maybe_unused]] const auto &[clientId, valueLength] = *it.data;
        if ((clientId.mask & XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID) &&
            xcb_res_client_id_value_value_length(it.data) >= 1)
            return qint32(*xcb_res_client_id_value_value(it.data));
    }
    return 0;
}

} // namespace X11ClientPid
