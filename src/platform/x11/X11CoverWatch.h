#pragma once

#include "platform/CoverWatch.h"

#include <QPointer>

#include <xcb/xcb.h>

#include <memory>

class Compositor;
class LoopDescriptor;
class XcbConnection;

// The covering on X11, followed on a connection of its own. Without a compositing manager the
// server says so (VisibilityNotify on the window); with one every window draws off screen and the
// server calls each one unobscured, so the windows stacked above ours are laid over its rectangle
// instead, and their changes are heard only then. Main thread only.
class X11CoverWatch final : public CoverWatch
{
    Q_OBJECT

public:
    // nullptr without a display that answers. `compositor` tells whether a compositing manager
    // runs, as it changes; without one that is asked afresh at each change of the stacking.
    static std::unique_ptr<X11CoverWatch> watch(quint32 window, Compositor *compositor);
    ~X11CoverWatch() override;

    bool covered() const override { return m_covered; }
    quint32 window() const override { return m_window; }
    // How many times the connection woke us (for measurements).
    int dispatches() const { return m_dispatches; }

private:
    X11CoverWatch(quint32 window, Compositor *compositor);
    void dispatch(xcb_generic_event_t *queued);
    void update();
    // Hears the top-level windows' mapping and moves (only a compositing manager needs them).
    void followStacking(bool on);
    // Whether the viewable windows stacked above ours together cover its rectangle.
    bool coveredByStacking();

    std::unique_ptr<XcbConnection> m_conn;
    LoopDescriptor *m_notifier = nullptr;
    QPointer<Compositor> m_compositor;
    quint32 m_window = 0;
    bool m_obscured = false; // the server's last word on the window
    bool m_covered = false;
    bool m_followsStacking = false;
    int m_dispatches = 0;
};
