#pragma once

#include "snapping/SnapAction.h"

#include <QList>
#include <QPointF>
#include <QRectF>
#include <optional>

// The arithmetic of snapping. Frames are in screen coordinates (origin at the bottom left of the
// primary screen, y up); a unit rectangle is (x, y, width, height) as fractions of a visible
// frame, x from the left edge and y from the top edge downwards.
namespace SnapLayout {

enum class Direction
{
    left,
    right,
    up, // towards greater y
    down,
};

// Width of the edge bands and reach of the corner zones of a drag, in points.
constexpr double edge = 6;
constexpr double corner = 60;

// The repeat-press steps of an action; empty for "restore" and the display actions.
const QList<QRectF> &unitRects(SnapAction action);
QRectF place(const QRectF &unit, const QRectF &visible);
QRectF centered(const QRectF &frame, const QRectF &visible);
QRectF move(const QRectF &frame, const QRectF &from, const QRectF &to);
std::optional<int> screenIndex(const QRectF &frame, const QList<QRectF> &screens);
std::optional<int> cycleDisplay(int from, const QList<QRectF> &screens, bool forward);
std::optional<int> neighbor(int of, const QList<QRectF> &screens, Direction direction);
// Between screen and accessibility coordinates (either way).
QRectF flip(const QRectF &rect, double primaryMaxY);
bool nearlyEqual(const QRectF &a, const QRectF &b, double tolerance);
// The action of the edge or corner zone the pointer is in on a screen with this full frame.
std::optional<SnapAction> zone(const QPointF &pointer, const QRectF &screen);

} // namespace SnapLayout

// The repeat-press cycle: pressing a half again while the window stays where the last press put
// it gives two thirds, then one third, then the half again.
struct SnapCycle
{
    std::optional<SnapAction> lastAction;
    std::optional<QRectF> lastFrame; // none: the null rectangle
    int index = 0;

    // The step to use for this press of `action` on a window at `current`.
    int next(SnapAction action, const QRectF &current);

    friend bool operator==(const SnapCycle &, const SnapCycle &) = default;
};
