#pragma once

#include "platform/Compositor.h"

#include <xcb/xcb.h>

#include <memory>
#include <optional>

class LoopDescriptor;
class XcbConnection;

// The compositor on X11: follows the owner of the compositing manager's selection
// (_NET_WM_CM_S<screen>) of $DISPLAY on a connection of its own. XFixes tells of every change of
// owner (a compositor started, stopped or replaced by another), so the state is known without
// asking the server at each use and nothing runs while it stays the same. Its connection opens at
// the first question, not when it is made (before the first window). Main thread only.
class X11CompositorWatch final : public Compositor
{
    Q_OBJECT

public:
    explicit X11CompositorWatch(QObject *parent = nullptr);
    ~X11CompositorWatch() override;

    std::optional<bool> running() override;
    // Changes are heard where the server has XFixes.
    bool follows() override;
    // As _KDE_NET_WM_BLUR_BEHIND_REGION, which KWin reads; picom with blur on blurs every
    // translucent window unasked.
    void setBlurBehind(quint32 window, const QList<QRect> &rects) override;

private:
    // Opens the connection and starts following, once; whether a display answers.
    bool open();
    bool askOwner();
    void dispatch(xcb_generic_event_t *queued);

    std::unique_ptr<XcbConnection> m_conn;
    LoopDescriptor *m_notifier = nullptr;
    quint32 m_selection = 0;
    quint8 m_firstEvent = 0;
    bool m_follows = false;
    bool m_running = false;
};
