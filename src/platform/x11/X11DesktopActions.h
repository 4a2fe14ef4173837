#pragma once

#include "platform/x11/X11WindowList.h"

#include <QElapsedTimer>
#include <QHash>
#include <QSet>
#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <functional>
#include <optional>

class X11DesktopApps;
class X11DesktopState;

// What is done to an X11 session's windows and applications: raising, minimising, moving,
// closing, hiding and quitting, each asked of the window manager as a pager asks it (EWMH and
// ICCCM requests), then waited for a moment.
//
// Every action first checks that the window is still there, still owned by the process the
// caller named, and that this process is still the one that was seen (its start time).
//
// Quitting an application asks each of its windows that takes WM_DELETE_WINDOW to close, so the
// application can ask about unsaved work; only one without such a window gets SIGTERM.
class X11DesktopActions
{
public:
    using Window = X11WindowList::Window;

    X11DesktopActions(X11DesktopState &state, X11DesktopApps &apps);

    bool activateWindow(quint32 id, qint32 pid);
    bool setMinimized(quint32 id, qint32 pid, bool minimized, bool wait);
    // Shows a minimised window again and waits until its frame is the one it keeps.
    bool bringBack(quint32 id, qint32 pid);
    bool moveResize(quint32 id, qint32 pid, std::optional<QPoint> position, std::optional<QSize> size);
    // Asks for exactly these of the states that hold a window's frame (EWMH _NET_WM_STATE) and
    // waits until the window manager has applied them and placed the frame they give. False when
    // it does not offer one of them, or did not apply them. Every state the window was seen in on
    // the way in *seen (one the window manager kept under another and gave back too).
    bool setHeldStates(quint32 id, qint32 pid, const WindowHeldStates &states, WindowHeldStates *seen = nullptr);
    // Whether the window manager or the window itself takes a request to close it.
    bool canClose(const Window &w) const;
    bool closeWindow(quint32 id, qint32 pid);
    void makeMain(quint32 id, qint32 pid);

    bool activateApplication(qint32 pid);
    bool hideApplication(qint32 pid);
    bool unhideApplication(qint32 pid);
    bool terminateApplication(qint32 pid);

private:
    // Waits until the window manager has answered a request about the window: at once when
    // `exact` holds; else once `applied` holds, the window's frame has moved from `before` (or,
    // given `configures`, been configured since that count) and nothing more came for a moment.
    void awaitAnswer(quint32 id, const QRect &before, std::optional<int> configures,
                     const std::function<bool(const Window &)> &exact,
                     const std::function<bool(const Window &)> &applied);
    bool stillSame(quint32 id, qint32 pid);
    // One round of setHeldStates: the states the window holds afterwards, none when the window
    // manager does not offer a change asked or the window went away.
    std::optional<WindowHeldStates> askHeldStates(quint32 id, const WindowHeldStates &states);
    // The states the window holds once neither they nor its frame have changed for a moment,
    // read afresh; none when the window went away.
    std::optional<WindowHeldStates> settledHeldStates(quint32 id);
    // The windows as the server has them now (a copy: actions read the state again).
    QList<Window> currentWindows() const;

    X11DesktopState &m_state;
    X11DesktopApps &m_apps;
    // The last activation asked for.
    struct Activation
    {
        quint32 id = 0;
        QElapsedTimer sent; // since the latest call that asked for it
    };
    Activation m_lastActivation;
    static constexpr int repeatMs = 100;
    // The client size last asked of each window, for a moment: a move sent right after a resize
    // must not ask for the size from before it, which the window manager may not have answered yet.
    struct AskedSize
    {
        QSize size;
        QElapsedTimer since;
    };
    QHash<quint32, AskedSize> m_askedClientSize;
    // The frame each window was last asked for and what the window manager made of it, for a
    // moment: the same request again is not sent to wait for an answer that does not come.
    struct Answer
    {
        QRect asked;
        QRect frame;
        QMargins extents; // the client's size was worked out with them
        QElapsedTimer since;
    };
    QHash<quint32, Answer> m_answered;
    QSet<quint32> m_askedAgain; // windows asked once more for new extents, not again
    static constexpr int answerMemoryMs = 1000;
};
