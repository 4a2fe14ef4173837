#pragma once

#include <QRectF>
#include <QSizeF>

// Sizing and placing the program's own main window on a display. Frames are in the display
// list's coordinates; only sizes and centring matter here, not the direction of y.
namespace WindowFit {

inline const QSizeF idealSize{1100, 720};
constexpr double fraction = 0.9;

// Per axis: max(min(floor(visible × 0.9), ideal), minimum).
QSizeF size(const QSizeF &visible, const QSizeF &ideal, const QSizeF &minimum);
// The frame unchanged when the visible frame holds it; else at most 90 % of the visible frame
// (and at most its own size, at least the minimum), centred.
QRectF fit(const QRectF &frame, const QRectF &visible, const QSizeF &minimum);

} // namespace WindowFit
