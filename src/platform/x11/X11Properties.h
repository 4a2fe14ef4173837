#pragma once

// Reading what clients and the window manager publish on an X11 display, bounded: the helpers of
// the window list and of the desktop built on it. Qt Core and xcb only.

#include "platform/x11/X11CompoundText.h"
#include "platform/x11/X11WindowList.h"
#include "platform/x11/XcbConnection.h"

#include <QSet>

#include <xcb/xcb_ewmh.h>

#include <optional>
#include <utility>

#include <sys/stat.h>

namespace X11Properties {

// Bounds on what a client or the window manager can make us read.
constexpr uint32_t maxClients = 4096;
constexpr uint32_t titleBytes = 4 * X11WindowList::titleLimit; // enough for titleLimit characters

// A window's text property, read at most `titleBytes` long: UTF-8 when it says so, COMPOUND_TEXT
// through libX11 when `compound` is given, else Latin-1 (STRING, as libX11 reads it too). Control
// characters become blanks so that a title is always one line.
inline QString textOf(xcb_get_property_reply_t *reply, xcb_atom_t utf8, X11CompoundText *compound = nullptr,
               xcb_atom_t compoundType = XCB_ATOM_NONE)
{
    if (!reply || reply->format != 8 || reply->type == XCB_ATOM_NONE)
        return {};
    const int length = xcb_get_property_value_length(reply);
    QByteArray bytes(static_cast<const char *>(xcb_get_property_value(reply)), length);
    QString text;
    std::optional<QString> decoded;
    if (compound && compoundType != XCB_ATOM_NONE && reply->type == compoundType)
        decoded = compound->decode(bytes, reply->bytes_after > 0);
    if (decoded) {
        text = *decoded;
    } else if (reply->type == utf8) {
        // A cut may have split the last character: drop its leading bytes.
        if (reply->bytes_after > 0) {
            int back = 0;
            while (back < 4 && back < bytes.size() && (uchar(bytes.at(bytes.size() - 1 - back)) & 0xC0) == 0x80)
                ++back;
            if (back < bytes.size() && uchar(bytes.at(bytes.size() - 1 - back)) >= 0xC0)
                bytes.chop(back + 1);
        }
        text = QString::fromUtf8(bytes);
    } else {
        text = QString::fromLatin1(bytes);
    }
    const qsizetype nul = text.indexOf(QChar(0));
    if (nul >= 0)
        text.truncate(nul);
    if (text.size() > X11WindowList::titleLimit) {
        qsizetype cut = X11WindowList::titleLimit;
        if (text.at(cut - 1).isHighSurrogate())
            --cut;
        text.truncate(cut);
    }
    for (QChar &c : text) {
        if (c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() < 0xA0))
            c = QLatin1Char(' ');
    }
    return text;
}

inline std::optional<quint32> cardinalOf(xcb_get_property_reply_t *reply)
{
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply) < 4)
        return std::nullopt;
    return *static_cast<const quint32 *>(xcb_get_property_value(reply));
}

inline QList<quint32> cardinalsOf(xcb_get_property_reply_t *reply)
{
    QList<quint32> values;
    if (!reply || reply->format != 32)
        return values;
    const int count = xcb_get_property_value_length(reply) / 4;
    const auto *data = static_cast<const quint32 *>(xcb_get_property_value(reply));
    values.reserve(count);
    for (int i = 0; i < count; ++i)
        values.append(data[i]);
    return values;
}

// Whether the process runs this program's own executable (another copy of it): the same file,
// whatever path it was started by. Ours is looked at once: /proc/self/exe keeps naming the file
// this process was started from, even once an update replaced it.
inline bool runsOwnExecutable(qint32 pid)
{
    static const std::optional<std::pair<dev_t, ino_t>> own = []() -> std::optional<std::pair<dev_t, ino_t>> {
        struct stat st = {};
        if (::stat("/proc/self/exe", &st) != 0)
            return std::nullopt;
        return std::pair{st.st_dev, st.st_ino};
    }();
    struct stat other = {};
    const QByteArray path = "/proc/" + QByteArray::number(pid) + "/exe";
    return own && ::stat(path.constData(), &other) == 0 && own->first == other.st_dev && own->second == other.st_ino;
}

} // namespace X11Properties

struct X11WindowList::Atoms
{
    xcb_ewmh_connection_t ewmh{};
    bool ewmhReady = false;
    xcb_atom_t wmDeleteWindow = XCB_ATOM_NONE;
    xcb_atom_t wmChangeState = XCB_ATOM_NONE;
    xcb_atom_t opacity = XCB_ATOM_NONE;
    xcb_atom_t stamp = XCB_ATOM_NONE;
    xcb_atom_t compoundText = XCB_ATOM_NONE;
    xcb_atom_t wmState = XCB_ATOM_NONE; // ICCCM WM_STATE
    xcb_atom_t obControl = XCB_ATOM_NONE; // openbox's reconfigure and restart message
    QSet<xcb_atom_t> supported;

    ~Atoms()
    {
        if (ewmhReady)
            xcb_ewmh_connection_wipe(&ewmh);
    }
};
