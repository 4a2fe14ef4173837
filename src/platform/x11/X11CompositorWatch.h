#pragma once

#include <QList>
#include <QObject>
#include <QRect>

#include <xcb/xcb.h>

#include <memory>

class QSocketNotifier;
class XcbConnection;

// Follows the owner of the compositing manager's selection (_NET_WM_CM_S<screen>) of $DISPLAY on a
// connection of its own. XFixes tells of every change of owner (a compositor started, stopped or
// replaced by another), so the state is known without asking the server at each use and nothing
// runs while it stays the same. Main thread only.
class X11CompositorWatch final : public QObject
{
    Q_OBJECT

public:
    // The watch of $DISPLAY, made at first use; nullptr without a display that answers.
    static X11CompositorWatch *instance();
    ~X11CompositorWatch() override;

    // Whether a compositing manager owns the selection now.
    bool running() const { return m_running; }
    // Whether changes are heard (the server has XFixes); when not, running() is asked afresh.
    bool follows() const { return m_follows; }

    // Asks for what lies behind these rectangles of a top-level window of ours (in its own
    // pixels) to be blurred. A compositing manager that blurs only where a window asks (KWin)
    // reads it; one that blurs every translucent window (picom with blur on) needs no asking.
    // No rectangles take the ask back.
    void setBlurBehind(quint32 window, const QList<QRect> &rects);

Q_SIGNALS:
    // The selection's owner came, went or changed; `running` as running() says from now on.
    void changed(bool running);

private:
    X11CompositorWatch();
    bool askOwner();
    void dispatch(xcb_generic_event_t *queued);

    std::unique_ptr<XcbConnection> m_conn;
    QSocketNotifier *m_notifier = nullptr;
    quint32 m_selection = 0;
    quint8 m_firstEvent = 0;
    bool m_follows = false;
    bool m_running = false;
};
