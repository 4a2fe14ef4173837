#include "platform/x11/X11InputXcb.h"

#include <QAbstractEventDispatcher>
#include <QSocketNotifier>

namespace x11input {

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

QSocketNotifier *watchEvents(xcb_connection_t *conn, QObject *owner, std::function<void()> dispatch)
{
    auto *notifier = new QSocketNotifier(xcb_get_file_descriptor(conn), QSocketNotifier::Read, owner);
    QObject::connect(notifier, &QSocketNotifier::activated, owner, [dispatch] { dispatch(); });
    if (QAbstractEventDispatcher *eventDispatcher = QAbstractEventDispatcher::instance())
        QObject::connect(eventDispatcher, &QAbstractEventDispatcher::aboutToBlock, owner, [conn, dispatch] {
            if (!xcb_connection_has_error(conn))
                dispatch();
        });
    return notifier;
}

} // namespace x11input
