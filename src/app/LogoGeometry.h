#pragma once

#include <QColor>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <array>
#include <functional>

// The product mark on a 64 × 64 design grid (y down): three blue rounded squares and a green
// leaf in the top-right cell, on a pale plate. Every drawing of the mark scales these numbers.
namespace LogoGeometry {

inline constexpr QRectF plate{2, 2, 60, 60};
inline constexpr qreal plateRadius = 14;
inline constexpr QRectF markRect{13, 13, 38, 38};
// Top-left, bottom-left and bottom-right cells.
inline constexpr std::array<QRectF, 3> squares{QRectF{13, 13, 17, 17}, QRectF{13, 34, 17, 17},
                                               QRectF{34, 34, 17, 17}};
inline constexpr qreal squareRadius = 4;

QColor plateColor();  // sRGB 247, 249, 255
QColor squareColor(); // sRGB 51, 87, 216
QColor leafColor();   // sRGB 40, 180, 106

using PointMap = std::function<QPointF(QPointF)>;

// The plate, placed at its mapped top-left corner with size and radius scaled.
QPainterPath platePath(qreal scale, const PointMap &map);
// The three squares, each placed at its mapped top-left corner with size and radius scaled.
QPainterPath squaresPath(qreal scale, const PointMap &map);
// The leaf with every point mapped.
QPainterPath leafPath(const PointMap &map);

// Draws the mark into `target`; with `withPlate` the plate too (the application icon), whose
// grid is the whole 64 units, else the mark alone fills the target.
void draw(QPainter &p, const QRectF &target, bool withPlate);

} // namespace LogoGeometry
