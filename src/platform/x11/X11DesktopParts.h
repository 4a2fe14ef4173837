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
// How long the window manager is given to answer a move, a resize or a change of a state that
// holds the frame. The wait ends as soon as it has answered: this bounds only one that does not
// answer at all, or a machine so busy that the answer comes late.
constexpr int answerMs = 4000;
// How long nothing more may come after an answer that is not exactly what was asked (the window
// manager adjusted the frame, or left a state that gives the frame, perhaps in several steps:
// the frame, then its extents) before it counts as the last word.
constexpr int answerQuietMs = 100;
// How long nothing may move after a window came back from its icon before its frame counts as
// the one it keeps (the steps of a window manager's animation come closer than this).
constexpr int restoreQuietMs = 120;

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
