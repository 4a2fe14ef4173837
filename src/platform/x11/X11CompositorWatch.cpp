#include "platform/x11/X11CompositorWatch.h"

#include "platform/ReadWatch.h"
#include "platform/x11/X11InputXcb.h"
#include "platform/x11/XcbConnection.h"


#include <xcb/xfixes.h>

#include <optional>
#include <vector>

X11CompositorWatch::X11CompositorWatch(QObject *parent)
    : Compositor(parent)
{
}

bool X11CompositorWatch::open()
{
    if (m_conn)
        return m_conn->isValid();
    m_conn = std::make_unique<XcbConnection>();
    if (!m_conn->isValid())
        return false;
    xcb_connection_t *c = m_conn->get();
    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(m_conn->screenNumber());
    m_selection = m_conn->atom(name.constData());
    const xcb_query_extension_reply_t *xfixes = xcb_get_extension_data(c, &xcb_xfixes_id);
    if (m_selection != XCB_ATOM_NONE && xfixes && xfixes->present) {
        // The extension answers a client only once it said which version it speaks.
        auto version = xcbReply(xcb_xfixes_query_version_reply(
            c, xcb_xfixes_query_version(c, XCB_XFIXES_MAJOR_VERSION, XCB_XFIXES_MINOR_VERSION), nullptr));
        if (version && version->major_version >= 1) {
            m_firstEvent = xfixes->first_event;
            const quint32 mask = XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER
                                 | XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY
                                 | XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE;
            xcb_xfixes_select_selection_input(c, m_conn->root(), m_selection, mask);
            m_follows = true;
            m_notifier = x11input::watchEvents(c, this, [this](xcb_generic_event_t *queued) { dispatch(queued); });
        }
    }
    // Asked after the selection is watched: a change in between is told as an event.
    m_running = askOwner();
    return true;
}

std::optional<bool> X11CompositorWatch::running()
{
    if (!open())
        return std::nullopt;
    return m_follows ? m_running : askOwner();
}

bool X11CompositorWatch::follows()
{
    return open() && m_follows;
}

X11CompositorWatch::~X11CompositorWatch() = default;

bool X11CompositorWatch::askOwner()
{
    if (m_selection == XCB_ATOM_NONE || m_conn->hasFailed())
        return false;
    xcb_connection_t *c = m_conn->get();
    const auto reply = xcbReply(xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, m_selection), nullptr));
    return reply && reply->owner != XCB_WINDOW_NONE;
}

void X11CompositorWatch::dispatch(xcb_generic_event_t *queued)
{
    xcb_connection_t *c = m_conn->get();
    std::optional<bool> heard;
    while (xcb_generic_event_t *event = x11input::nextEvent(c, queued)) {
        if ((event->response_type & 0x7f) == m_firstEvent + XCB_XFIXES_SELECTION_NOTIFY) {
            const auto *notify = reinterpret_cast<const xcb_xfixes_selection_notify_event_t *>(event);
            if (notify->selection == m_selection)
                heard = notify->owner != XCB_WINDOW_NONE;
        }
        std::free(event);
    }
    if (m_conn->hasFailed()) {
        // The server went away: nothing more will be heard.
        if (m_notifier)
            m_notifier->setEnabled(false);
        m_follows = false;
        heard = false;
    }
    if (heard && *heard != m_running) {
        m_running = *heard;
        Q_EMIT changed(m_running);
    }
}

void X11CompositorWatch::setBlurBehind(quint32 window, const QList<QRect> &rects)
{
    if (window == 0 || !open() || m_conn->hasFailed())
        return;
    xcb_connection_t *c = m_conn->get();
    const xcb_atom_t region = m_conn->atom("_KDE_NET_WM_BLUR_BEHIND_REGION");
    if (region == XCB_ATOM_NONE)
        return;
    if (rects.isEmpty()) {
        xcb_delete_property(c, window, region);
    } else {
        std::vector<quint32> values;
        values.reserve(size_t(rects.size()) * 4);
        for (const QRect &r : rects)
            values.insert(values.end(), {quint32(r.x()), quint32(r.y()), quint32(r.width()), quint32(r.height())});
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, region, XCB_ATOM_CARDINAL, 32, quint32(values.size()),
                            values.data());
    }
    xcb_flush(c);
}
