#include "snapping/SnapLayout.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

// Screen-coordinate edges (y up).
double snapMinX(const QRectF &r)
{
    return r.x();
}
double snapMaxX(const QRectF &r)
{
    return r.x() + r.width();
}
double snapMinY(const QRectF &r)
{
    return r.y();
}
double snapMaxY(const QRectF &r)
{
    return r.y() + r.height();
}

QPointF snapCenter(const QRectF &r)
{
    return {r.x() + r.width() * 0.5, r.y() + r.height() * 0.5};
}

double snapArea(const QRectF &a, const QRectF &b)
{
    const double w = std::min(snapMaxX(a), snapMaxX(b)) - std::max(snapMinX(a), snapMinX(b));
    const double h = std::min(snapMaxY(a), snapMaxY(b)) - std::max(snapMinY(a), snapMinY(b));
    return w > 0 && h > 0 ? w * h : 0;
}

} // namespace

namespace SnapLayout {

const QList<QRectF> &unitRects(SnapAction action)
{
    return SnapActions::unitRects(action);
}

QRectF place(const QRectF &unit, const QRectF &visible)
{
    const double left = std::round(snapMinX(visible) + unit.x() * visible.width());
    const double right = std::round(snapMinX(visible) + (unit.x() + unit.width()) * visible.width());
    const double top = std::round(snapMaxY(visible) - unit.y() * visible.height());
    const double bottom = std::round(snapMaxY(visible) - (unit.y() + unit.height()) * visible.height());
    return {left, bottom, right - left, top - bottom};
}

QRectF centered(const QRectF &frame, const QRectF &visible)
{
    const double width = std::min(frame.width(), visible.width());
    const double height = std::min(frame.height(), visible.height());
    const QPointF mid = snapCenter(visible);
    return {std::round(mid.x() - width * 0.5), std::round(mid.y() - height * 0.5), width, height};
}

QRectF move(const QRectF &frame, const QRectF &from, const QRectF &to)
{
    if (!(from.width() > 0 && from.height() > 0))
        return centered(frame, to);
    const double rx = (snapMinX(frame) - snapMinX(from)) / from.width();
    const double ry = (snapMinY(frame) - snapMinY(from)) / from.height();
    const double width = std::min(frame.width() / from.width() * to.width(), to.width());
    const double height = std::min(frame.height() / from.height() * to.height(), to.height());
    double x = snapMinX(to) + rx * to.width();
    x = std::min(std::max(x, snapMinX(to)), snapMaxX(to) - width);
    double y = snapMinY(to) + ry * to.height();
    y = std::min(std::max(y, snapMinY(to)), snapMaxY(to) - height);
    // Made integral: origin down, far edges up.
    const double x0 = std::floor(x);
    const double y0 = std::floor(y);
    return {x0, y0, std::ceil(x + width) - x0, std::ceil(y + height) - y0};
}

std::optional<int> screenIndex(const QRectF &frame, const QList<QRectF> &screens)
{
    const QPointF c = snapCenter(frame);
    for (int i = 0; i < screens.size(); ++i) {
        const QRectF &s = screens[i];
        if (c.x() >= snapMinX(s) && c.x() < snapMaxX(s) && c.y() >= snapMinY(s) && c.y() < snapMaxY(s))
            return i;
    }
    std::optional<int> best;
    double bestArea = 0;
    for (int i = 0; i < screens.size(); ++i) {
        const double area = snapArea(frame, screens[i]);
        if (area > bestArea) {
            bestArea = area;
            best = i;
        }
    }
    return best;
}

std::optional<int> cycleDisplay(int from, const QList<QRectF> &screens, bool forward)
{
    if (screens.size() < 2 || from < 0 || from >= screens.size())
        return std::nullopt;
    QList<int> order(screens.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        if (snapMinX(screens[a]) != snapMinX(screens[b]))
            return snapMinX(screens[a]) < snapMinX(screens[b]);
        return snapMaxY(screens[a]) > snapMaxY(screens[b]);
    });
    const int at = int(order.indexOf(from));
    const int n = int(order.size());
    return order[(at + (forward ? 1 : n - 1)) % n];
}

std::optional<int> neighbor(int of, const QList<QRectF> &screens, Direction direction)
{
    if (of < 0 || of >= screens.size())
        return std::nullopt;
    const QRectF &c = screens[of];
    std::optional<int> overlapping;
    std::optional<int> nearest;
    double overlappingDistance = 0;
    double nearestDistance = 0;
    for (int i = 0; i < screens.size(); ++i) {
        if (i == of)
            continue;
        const QRectF &o = screens[i];
        bool beyond = false;
        double overlap = 0;
        switch (direction) {
        case Direction::left:
            beyond = snapMaxX(o) <= snapMinX(c) + 2;
            break;
        case Direction::right:
            beyond = snapMinX(o) >= snapMaxX(c) - 2;
            break;
        case Direction::up:
            beyond = snapMinY(o) >= snapMaxY(c) - 2;
            break;
        case Direction::down:
            beyond = snapMaxY(o) <= snapMinY(c) + 2;
            break;
        }
        if (!beyond)
            continue;
        if (direction == Direction::left || direction == Direction::right)
            overlap = std::min(snapMaxY(o), snapMaxY(c)) - std::max(snapMinY(o), snapMinY(c));
        else
            overlap = std::min(snapMaxX(o), snapMaxX(c)) - std::max(snapMinX(o), snapMinX(c));
        const QPointF d = snapCenter(o) - snapCenter(c);
        const double distance = std::hypot(d.x(), d.y());
        if (overlap > 0 && (!overlapping || distance < overlappingDistance)) {
            overlapping = i;
            overlappingDistance = distance;
        }
        if (!nearest || distance < nearestDistance) {
            nearest = i;
            nearestDistance = distance;
        }
    }
    return overlapping ? overlapping : nearest;
}

QRectF flip(const QRectF &rect, double primaryMaxY)
{
    return {rect.x(), primaryMaxY - rect.y() - rect.height(), rect.width(), rect.height()};
}

bool nearlyEqual(const QRectF &a, const QRectF &b, double tolerance)
{
    return std::abs(a.x() - b.x()) <= tolerance && std::abs(a.y() - b.y()) <= tolerance &&
           std::abs(a.width() - b.width()) <= tolerance && std::abs(a.height() - b.height()) <= tolerance;
}

std::optional<SnapAction> zone(const QPointF &p, const QRectF &s)
{
    const double x = p.x();
    const double y = p.y();
    if (!(x >= snapMinX(s) - 1 && x < snapMaxX(s) + 1 && y >= snapMinY(s) - 1 && y < snapMaxY(s) + 1))
        return std::nullopt;
    if (x <= snapMinX(s) + edge) {
        if (y >= snapMaxY(s) - corner)
            return SnapAction::topLeft;
        if (y <= snapMinY(s) + corner)
            return SnapAction::bottomLeft;
        return SnapAction::leftHalf;
    }
    if (x >= snapMaxX(s) - edge - 1) {
        if (y >= snapMaxY(s) - corner)
            return SnapAction::topRight;
        if (y <= snapMinY(s) + corner)
            return SnapAction::bottomRight;
        return SnapAction::rightHalf;
    }
    if (y >= snapMaxY(s) - edge - 1) {
        if (x <= snapMinX(s) + corner)
            return SnapAction::topLeft;
        if (x >= snapMaxX(s) - corner)
            return SnapAction::topRight;
        return SnapAction::maximize;
    }
    if (y <= snapMinY(s) + edge) {
        if (x <= snapMinX(s) + corner)
            return SnapAction::bottomLeft;
        if (x >= snapMaxX(s) - corner)
            return SnapAction::bottomRight;
    }
    return std::nullopt;
}

} // namespace SnapLayout

int SnapCycle::next(SnapAction action, const QRectF &current)
{
    const int n = std::max(1, int(SnapLayout::unitRects(action).size()));
    if (lastAction == action && lastFrame && SnapLayout::nearlyEqual(current, *lastFrame, 3))
        index = (index + 1) % n;
    else
        index = 0;
    lastAction = action;
    return index;
}
