#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

struct _XDisplay;

// COMPOUND_TEXT, the encoding in which Xt and Xlib clients (xterm, xmessage) set a title that
// Latin-1 cannot hold, converted by libX11 itself, as those clients' own library reads it back.
// The conversion compares the property's type with atoms, so it needs an Xlib display: one of its
// own, opened on first use and kept apart from our xcb connection. Used on one thread.
class X11CompoundText
{
public:
    // The display named (DISPLAY when empty); nothing is opened yet.
    explicit X11CompoundText(QByteArray display = {});
    ~X11CompoundText();
    X11CompoundText(const X11CompoundText &) = delete;
    X11CompoundText &operator=(const X11CompoundText &) = delete;

    // For a program that has not taken the user's locale: the first conversion takes its character
    // type first (Xlib converts in it). Called before any conversion, on the thread converting.
    static void takeUserCharacterTypeFirst();

    // The first text of the property's list. `cut`: the read stopped before the property's end,
    // so its last control sequence may be incomplete. nullopt when libX11 cannot convert it (or
    // its display cannot be opened).
    std::optional<QString> decode(QByteArray bytes, bool cut);

private:
    bool open();

    QByteArray m_name;
    _XDisplay *m_display = nullptr;
    unsigned long m_compoundAtom = 0;
    bool m_failed = false;
};
