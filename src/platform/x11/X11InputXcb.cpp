#include "platform/x11/X11InputXcb.h"

#include "platform/ReadWatch.h"

#include <QAbstractEventDispatcher>

namespace x11input {

std::unique_ptr<XkbConnection> XkbConnection::open(const char *display)
{
    std::unique_ptr<XkbConnection> xkb(new XkbConnection);
    int screenNumber = 0;
    xkb->conn = xcb_connect(display, &screenNumber);
    if (!xkb->conn || xcb_connection_has_error(xkb->conn))
        return nullptr;
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(xkb->conn));
    for (int i = 0; i < screenNumber && it.rem; ++i)
        xcb_screen_next(&it);
    if (!it.rem)
        return nullptr;
    xkb->root = it.data->root;
    uint16_t major = 0;
    uint16_t minor = 0;
    uint8_t error = 0;
    if (!xkb_x11_setup_xkb_extension(xkb->conn, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
                                     XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, &major, &minor, &xkb->eventBase,
                                     &error))
        return nullptr;
    xkb->deviceID = xkb_x11_get_core_keyboard_device_id(xkb->conn);
    xkb->context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    if (xkb->deviceID < 0 || !xkb->context)
        return nullptr;
    return xkb;
}

XkbConnection::~XkbConnection()
{
    if (context)
        xkb_context_unref(context);
    if (conn)
        xcb_disconnect(conn);
}

void selectKeyboardEvents(xcb_connection_t *conn, int32_t deviceID, uint16_t moreMapParts)
{
    const uint16_t events = XCB_XKB_EVENT_TYPE_NEW_KEYBOARD_NOTIFY | XCB_XKB_EVENT_TYPE_MAP_NOTIFY |
                            XCB_XKB_EVENT_TYPE_STATE_NOTIFY;
    const uint16_t mapParts = XCB_XKB_MAP_PART_KEY_TYPES | XCB_XKB_MAP_PART_KEY_SYMS |
                              XCB_XKB_MAP_PART_MODIFIER_MAP | XCB_XKB_MAP_PART_KEY_ACTIONS | moreMapParts;
    xcb_xkb_select_events_details_t details{};
    details.affectNewKeyboard = XCB_XKB_NKN_DETAIL_KEYCODES;
    details.newKeyboardDetails = XCB_XKB_NKN_DETAIL_KEYCODES;
    details.affectState = XCB_XKB_STATE_PART_GROUP_STATE | XCB_XKB_STATE_PART_GROUP_LOCK;
    details.stateDetails = XCB_XKB_STATE_PART_GROUP_STATE | XCB_XKB_STATE_PART_GROUP_LOCK;
    xcb_xkb_select_events_aux(conn, xcb_xkb_id_t(deviceID), events, 0, 0, mapParts, mapParts, &details);
}

LoopDescriptor *watchEvents(xcb_connection_t *conn, QObject *owner,
                            std::function<void(xcb_generic_event_t *queued)> dispatch)
{
    auto *notifier = new LoopDescriptor(
        xcb_get_file_descriptor(conn),
        [conn, dispatch] {
            dispatch(nullptr);
            dispatchQueued(conn, dispatch);
        },
        owner);
    if (QAbstractEventDispatcher *eventDispatcher = QAbstractEventDispatcher::instance())
        QObject::connect(eventDispatcher, &QAbstractEventDispatcher::aboutToBlock, owner,
                         // Every sleep of the loop comes here: xcb's own queue only, without a system call.
                         [conn, dispatch] { dispatchQueued(conn, dispatch); });
    return notifier;
}

void dispatchQueued(xcb_connection_t *conn, const std::function<void(xcb_generic_event_t *queued)> &dispatch)
{
    // Each round sees only what the server had sent by then, so the loop ends.
    while (!xcb_connection_has_error(conn)) {
        xcb_generic_event_t *queued = xcb_poll_for_queued_event(conn);
        if (!queued)
            return;
        dispatch(queued);
    }
}

} // namespace x11input
