#pragma once

// What the parts of the X11 desktop share: the window list's bounds, property decoding and atoms
// (X11Properties.h), and how long the window manager is given. Only the X11Desktop*.cpp files
// include this.

#include "platform/x11/X11Properties.h"

#include <QRect>
#include <QVariantMap>
#include <algorithm>
#include <optional>
#include <poll.h>
#include <sys/stat.h>
#include <xcb/xcb_ewmh.h>

namespace X11DesktopParts {

using namespace X11Properties;

// Bounds on what a client or the window manager can make us read (besides those of X11Properties).
constexpr int maxIconsInProperty = 32;
// How long a move, a resize or a state change may take to show.
constexpr int settleMs = 300;
// How long an activation may take to show (a change of desktop first, on some window managers).
constexpr int activateMs = 500;

inline QVariantMap boundsOf(const QRect &r)
{
    return {{QStringLiteral("X"), double(r.x())},
            {QStringLiteral("Y"), double(r.y())},
            {QStringLiteral("Width"), double(r.width())},
            {QStringLiteral("Height"), double(r.height())}};
}

inline int waitReadable(int fd, int timeoutMs)
{
    pollfd pfd{fd, POLLIN, 0};
    return ::poll(&pfd, 1, std::max(0, timeoutMs));
}

} // namespace X11DesktopParts
