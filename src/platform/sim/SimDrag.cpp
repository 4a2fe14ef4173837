#include "platform/sim/SimDrag.h"

SimDrag::SimDrag(SimDesktop &desktop, SimEventTaps &events, std::optional<quint64> window,
                 const QPointF &start)
    : m_desktop(desktop), m_events(events), m_window(window), m_pointer(start)
{
    m_desktop.setMouseLocation(start);
}

void SimDrag::moveTo(const QPointF &to, int steps)
{
    const QPointF from = m_pointer;
    const int count = steps < 1 ? 1 : steps;
    for (int i = 1; i <= count; ++i)
        step(from + (to - from) * (double(i) / count));
}

void SimDrag::step(const QPointF &to)
{
    qint32 target = 0;
    if (m_window) {
        if (SimDesktop::Window *w = m_desktop.window(*m_window)) {
            target = w->pid;
            if (m_growth) {
                w->frame.setSize(w->frame.size() + *m_growth);
            } else {
                // Window-server frames count y downwards.
                const QPointF delta = to - m_pointer;
                w->frame.translate(delta.x(), -delta.y());
            }
            if (w->accessibilityFrame)
                w->accessibilityFrame = w->frame;
        }
    }
    m_pointer = to;
    m_desktop.setMouseLocation(to);
    m_events.leftMouseDragged(target);
}

void SimDrag::release()
{
    qint32 target = 0;
    if (m_window) {
        if (const SimDesktop::Window *w = m_desktop.window(*m_window))
            target = w->pid;
    }
    m_events.leftMouseUp(target);
}
