#include "platform/x11/X11WindowManager.h"

#include "platform/x11/XcbConnection.h"

#include <cstring>
#include <memory>

namespace {

// A window property of a window, at most `longs` 32-bit units of it.
QByteArray wmProperty(XcbConnection &conn, xcb_window_t window, xcb_atom_t property, xcb_atom_t type, quint32 longs)
{
    if (property == XCB_ATOM_NONE)
        return {};
    const auto reply = xcbReply(xcb_get_property_reply(
        conn.get(), xcb_get_property(conn.get(), 0, window, property, type, 0, longs), nullptr));
    if (!reply || reply->type == XCB_ATOM_NONE)
        return {};
    const int length = xcb_get_property_value_length(reply.get());
    return QByteArray(static_cast<const char *>(xcb_get_property_value(reply.get())), length);
}

std::optional<quint32> wmCardinal(XcbConnection &conn, xcb_window_t window, xcb_atom_t property, xcb_atom_t type)
{
    const QByteArray value = wmProperty(conn, window, property, type, 1);
    if (value.size() < 4)
        return std::nullopt;
    quint32 number = 0;
    std::memcpy(&number, value.constData(), 4);
    return number;
}

} // namespace

std::optional<X11WindowManager> X11WindowManager::running()
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        return std::nullopt;
    XcbConnection conn;
    if (!conn.isValid())
        return std::nullopt;
    conn.askAtoms({"_NET_SUPPORTING_WM_CHECK", "_NET_WM_NAME", "UTF8_STRING", "_NET_NUMBER_OF_DESKTOPS",
                   "_OB_CONFIG_FILE"});
    const xcb_atom_t check = conn.atom("_NET_SUPPORTING_WM_CHECK");
    const auto child = wmCardinal(conn, conn.root(), check, XCB_ATOM_WINDOW);
    // A stale check window (its manager gone) does not name itself.
    if (!child || wmCardinal(conn, *child, check, XCB_ATOM_WINDOW) != child)
        return std::nullopt;
    X11WindowManager wm;
    const QByteArray name = wmProperty(conn, *child, conn.atom("_NET_WM_NAME"), conn.atom("UTF8_STRING"), 64);
    wm.name = QString::fromUtf8(name.left(name.indexOf('\0') < 0 ? name.size() : name.indexOf('\0'))).trimmed();
    wm.desktops = int(wmCardinal(conn, conn.root(), conn.atom("_NET_NUMBER_OF_DESKTOPS"), XCB_ATOM_CARDINAL).value_or(0));
    const QByteArray config = wmProperty(conn, conn.root(), conn.atom("_OB_CONFIG_FILE"), XCB_ATOM_ANY, 1024);
    wm.openboxConfig = QString::fromUtf8(config.left(config.indexOf('\0') < 0 ? config.size() : config.indexOf('\0')));
    return wm;
}

std::optional<bool> X11WindowManager::compositorRunning()
{
    static std::unique_ptr<XcbConnection> conn;
    if (!conn || conn->hasFailed()) {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            return std::nullopt;
        conn = std::make_unique<XcbConnection>();
    }
    if (!conn->isValid())
        return std::nullopt;
    int screen = 0;
    // The screen number of the display name (":0.1"), as the selection is per screen.
    const QByteArray display = qgetenv("DISPLAY");
    if (const qsizetype dot = display.lastIndexOf('.'); dot > display.lastIndexOf(':'))
        screen = display.mid(dot + 1).toInt();
    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(screen);
    const xcb_atom_t selection = conn->atom(name.constData());
    if (selection == XCB_ATOM_NONE)
        return false;
    const auto reply = xcbReply(
        xcb_get_selection_owner_reply(conn->get(), xcb_get_selection_owner(conn->get(), selection), nullptr));
    return reply && reply->owner != XCB_WINDOW_NONE;
}
