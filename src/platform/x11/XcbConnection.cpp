#include "platform/x11/XcbConnection.h"

XcbConnection::XcbConnection(const QByteArray &display)
{
    const QByteArray name = display.isEmpty() ? qgetenv("DISPLAY") : display;
    if (name.isEmpty()) {
        m_error = QStringLiteral("DISPLAY tanımlı değil");
        return;
    }
    int screenNumber = 0;
    xcb_connection_t *connection = xcb_connect(name.constData(), &screenNumber);
    if (!connection || xcb_connection_has_error(connection)) {
        m_error = QStringLiteral("%1 ekranına bağlanılamadı").arg(QString::fromLocal8Bit(name));
        if (connection)
            xcb_disconnect(connection);
        return;
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; it.rem && i < screenNumber; ++i)
        xcb_screen_next(&it);
    if (!it.rem) {
        m_error = QStringLiteral("%1 ekranında %2 numaralı görüntü yok").arg(QString::fromLocal8Bit(name)).arg(screenNumber);
        xcb_disconnect(connection);
        return;
    }
    m_connection = connection;
    m_screen = it.data;
    m_screenNumber = screenNumber;
}

XcbConnection::~XcbConnection()
{
    if (m_connection)
        xcb_disconnect(m_connection);
}

void XcbConnection::askAtoms(std::initializer_list<const char *> names)
{
    if (!m_connection)
        return;
    for (const char *name : names) {
        const QByteArray key(name);
        if (!m_atoms.contains(key) && !m_asked.contains(key))
            m_asked.insert(key, xcb_intern_atom(m_connection, 0, uint16_t(key.size()), key.constData()));
    }
}

int XcbConnection::fileDescriptor() const
{
    return m_connection ? xcb_get_file_descriptor(m_connection) : -1;
}

bool XcbConnection::hasFailed() const
{
    return !m_connection || xcb_connection_has_error(m_connection) != 0;
}

xcb_atom_t XcbConnection::atom(const char *name)
{
    if (!m_connection)
        return XCB_ATOM_NONE;
    const QByteArray key(name);
    const auto found = m_atoms.constFind(key);
    if (found != m_atoms.constEnd())
        return *found;
    const auto asked = m_asked.constFind(key);
    const xcb_intern_atom_cookie_t cookie =
        asked != m_asked.constEnd() ? *asked
                                    : xcb_intern_atom(m_connection, 0, uint16_t(key.size()), key.constData());
    m_asked.remove(key);
    auto reply = xcbReply(xcb_intern_atom_reply(m_connection, cookie, nullptr));
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    if (atom != XCB_ATOM_NONE)
        m_atoms.insert(key, atom);
    return atom;
}
