#pragma once

#include <QObject>
#include <QPointer>

#include <xcb/xcb.h>

#include <memory>

class QSocketNotifier;
class X11CompositorWatch;
class XcbConnection;

// Whether a top-level window of ours is wholly covered by other windows, followed on a connection
// of its own. Without a compositing manager the server says so (VisibilityNotify on the window);
// with one every window draws off screen and the server calls each one unobscured, so the windows
// stacked above ours are laid over its rectangle instead, and their changes are heard only then.
// Main thread only.
class X11CoverWatch final : public QObject
{
    Q_OBJECT

public:
    // nullptr without a display that answers. `compositor` tells whether a compositing manager
    // runs, as it changes; without one that is asked afresh at each change of the stacking.
    static std::unique_ptr<X11CoverWatch> watch(quint32 window, X11CompositorWatch *compositor);
    ~X11CoverWatch() override;

    bool covered() const { return m_covered; }
    quint32 window() const { return m_window; }
    // How many times the connection woke us (for measurements).
    int dispatches() const { return m_dispatches; }

Q_SIGNALS:
    void changed(bool covered);

private:
    X11CoverWatch(quint32 window, X11CompositorWatch *compositor);
    void dispatch(xcb_generic_event_t *queued);
    void update();
    // Hears the top-level windows' mapping and moves (only a compositing manager needs them).
    void followStacking(bool on);
    // Whether the viewable windows stacked above ours together cover its rectangle.
    bool coveredByStacking();

    std::unique_ptr<XcbConnection> m_conn;
    QSocketNotifier *m_notifier = nullptr;
    QPointer<X11CompositorWatch> m_compositor;
    quint32 m_window = 0;
    bool m_obscured = false; // the server's last word on the window
    bool m_covered = false;
    bool m_followsStacking = false;
    int m_dispatches = 0;
};
