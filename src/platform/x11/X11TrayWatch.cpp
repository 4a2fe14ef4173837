#include "platform/x11/X11TrayWatch.h"

#include "platform/Dispatch.h"
#include "platform/x11/XcbConnection.h"

#include <QGuiApplication>

X11TrayWatch::X11TrayWatch(QObject *context, std::function<void()> announced)
    : m_context(context), m_announced(std::move(announced))
{
    const auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t *c = x11 ? x11->connection() : nullptr;
    if (!c)
        return;
    static constexpr char name[] = "MANAGER";
    auto reply = xcbReply(xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, sizeof name - 1, name), nullptr));
    if (!reply || reply->atom == XCB_ATOM_NONE)
        return;
    m_manager = reply->atom;
    QCoreApplication::instance()->installNativeEventFilter(this);
}

X11TrayWatch::~X11TrayWatch()
{
    if (m_manager && QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool X11TrayWatch::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    if ((event->response_type & 0x7F) != XCB_CLIENT_MESSAGE)
        return false;
    // Docking happens outside Qt's handling of this event, and after Qt's own tray tracker has
    // heard of it.
    if (static_cast<const xcb_client_message_event_t *>(message)->type == m_manager && m_context)
        Dispatch::mainAsync(m_context, m_announced);
    return false;
}
