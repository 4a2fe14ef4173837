#pragma once

#include "XSession.h"

#include <QList>

#include <xcb/xcb.h>

#include <cstdlib>

// Another program's view of a window: a connection of its own that chose VisibilityChange on the
// window, as a program that stops drawing what nobody sees does. The server tells each change.
class X11VisibilityListener
{
public:
    explicit X11VisibilityListener(quint32 window)
        : m_c(xcb_connect(XSession::display().toLatin1().constData(), nullptr)), m_window(window)
    {
        const quint32 mask = XCB_EVENT_MASK_VISIBILITY_CHANGE;
        xcb_change_window_attributes(m_c, m_window, XCB_CW_EVENT_MASK, &mask);
        // Chosen before anything after this changes the window's visibility.
        std::free(xcb_get_input_focus_reply(m_c, xcb_get_input_focus(m_c), nullptr));
    }
    ~X11VisibilityListener() { xcb_disconnect(m_c); }
    X11VisibilityListener(const X11VisibilityListener &) = delete;
    X11VisibilityListener &operator=(const X11VisibilityListener &) = delete;

    // How many changes were told so far.
    qsizetype count()
    {
        read();
        return m_told.size();
    }
    // Waits until a change told after the first `since` leaves the window in `state`
    // (XCB_VISIBILITY_UNOBSCURED, _PARTIALLY_OBSCURED, _FULLY_OBSCURED).
    bool waitFor(quint8 state, qsizetype since = 0, int timeoutMs = 10000)
    {
        return XSession::waitUntil(
            [&] {
                read();
                return m_told.size() > since && m_told.last() == state;
            },
            timeoutMs);
    }

private:
    void read()
    {
        while (xcb_generic_event_t *event = xcb_poll_for_event(m_c)) {
            if ((event->response_type & 0x7f) == XCB_VISIBILITY_NOTIFY) {
                const auto *notify = reinterpret_cast<const xcb_visibility_notify_event_t *>(event);
                if (notify->window == m_window)
                    m_told.append(notify->state);
            }
            std::free(event);
        }
    }

    xcb_connection_t *m_c;
    quint32 m_window;
    QList<quint8> m_told;
};
