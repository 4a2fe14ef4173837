#pragma once

#include <QList>
#include <QObject>
#include <QRect>

#include <xcb/xcb.h>

#include <memory>
#include <optional>

class QSocketNotifier;
class XcbConnection;

// Follows the owner of the compositing manager's selection (_NET_WM_CM_S<screen>) of $DISPLAY on a
// connection of its own. XFixes tells of every change of owner (a compositor started, stopped or
// replaced by another), so the state is known without asking the server at each use and nothing
// runs while it stays the same. The program makes one and hands it to what draws shaped windows;
// its connection opens at the first question, not when it is made (before the first window).
// Main thread only.
class X11CompositorWatch final : public QObject
{
    Q_OBJECT

public:
    explicit X11CompositorWatch(QObject *parent = nullptr);
    ~X11CompositorWatch() override;

    // Whether a compositing manager owns the selection now; nullopt without a display that
    // answers. Asked afresh at each call where changes are not heard.
    std::optional<bool> running();
    // Whether changes are heard (the server has XFixes): changed() is emitted from now on.
    bool follows();

    // Asks for what lies behind these rectangles of a top-level window of ours (in its own
    // pixels) to be blurred. A compositing manager that blurs only where a window asks (KWin)
    // reads it; one that blurs every translucent window (picom with blur on) needs no asking.
    // No rectangles take the ask back.
    void setBlurBehind(quint32 window, const QList<QRect> &rects);

Q_SIGNALS:
    // The selection's owner came, went or changed; `running` as running() says from now on.
    void changed(bool running);

private:
    // Opens the connection and starts following, once; whether a display answers.
    bool open();
    bool askOwner();
    void dispatch(xcb_generic_event_t *queued);

    std::unique_ptr<XcbConnection> m_conn;
    QSocketNotifier *m_notifier = nullptr;
    quint32 m_selection = 0;
    quint8 m_firstEvent = 0;
    bool m_follows = false;
    bool m_running = false;
};
