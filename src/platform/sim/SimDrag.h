#pragma once

#include "platform/sim/SimDesktop.h"
#include "platform/sim/SimEventTaps.h"

#include <optional>

// A scripted drag with the left mouse button: each step moves the pointer and, unless the drag
// resizes, the grabbed window by the same amount, then plays one left-mouse-dragged event;
// release() plays the left-mouse-up. Events go to the window's application.
class SimDrag
{
public:
    SimDrag(SimDesktop &desktop, SimEventTaps &events, std::optional<quint64> window, const QPointF &start);

    // Moves the pointer to `to` (screen coordinates, y up) in `steps` equal steps.
    void moveTo(const QPointF &to, int steps = 1);
    // From now on each step grows the window by this much instead of moving it.
    void resizeBy(const QSizeF &growthPerStep) { m_growth = growthPerStep; }
    void release();

private:
    void step(const QPointF &to);

    SimDesktop &m_desktop;
    SimEventTaps &m_events;
    std::optional<quint64> m_window;
    QPointF m_pointer;
    std::optional<QSizeF> m_growth;
};
