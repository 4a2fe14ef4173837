#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include <xcb/xcb.h>

#include <cstdlib>
#include <initializer_list>
#include <memory>

// One xcb connection of our own, apart from the one Qt's platform may hold, so that the program's
// view of other applications works on any Qt platform (offscreen too) and its events never mix with
// Qt's. Closed with the object. Used on one thread.
class XcbConnection
{
public:
    // Opens the display named (DISPLAY when empty). isValid() tells whether it worked.
    explicit XcbConnection(const QByteArray &display = {});
    ~XcbConnection();
    XcbConnection(const XcbConnection &) = delete;
    XcbConnection &operator=(const XcbConnection &) = delete;

    bool isValid() const { return m_connection != nullptr; }
    // Why the display could not be opened; empty when it was.
    QString error() const { return m_error; }
    xcb_connection_t *get() const { return m_connection; }
    xcb_screen_t *screen() const { return m_screen; }
    xcb_window_t root() const { return m_screen ? m_screen->root : xcb_window_t(XCB_WINDOW_NONE); }
    // The number of that screen on its display (":0.1" → 1).
    int screenNumber() const { return m_screenNumber; }
    int fileDescriptor() const;
    // Whether the server has gone away (the connection is then useless).
    bool hasFailed() const;

    // The atom of this name, asked once and then remembered; XCB_ATOM_NONE on failure.
    xcb_atom_t atom(const char *name);
    // Sends the requests for these atoms at once, without waiting: atom() then takes the answer
    // that came meanwhile, where one by one each would be a round trip of its own.
    void askAtoms(std::initializer_list<const char *> names);

private:
    xcb_connection_t *m_connection = nullptr;
    xcb_screen_t *m_screen = nullptr;
    int m_screenNumber = 0;
    QString m_error;
    QHash<QByteArray, xcb_atom_t> m_atoms;
    QHash<QByteArray, xcb_intern_atom_cookie_t> m_asked; // sent, answer not taken yet
};

// A reply of any xcb request, freed with its owner.
template <typename T>
using XcbReply = std::unique_ptr<T, decltype(&std::free)>;

template <typename T>
XcbReply<T> xcbReply(T *reply)
{
    return XcbReply<T>(reply, &std::free);
}
