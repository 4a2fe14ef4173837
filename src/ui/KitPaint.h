#pragma once

#include <QColor>
#include <QFont>
#include <QPainterPath>
#include <QPointF>

class QPainter;

// Drawing helpers the kit pieces share: the system font at a size in points (one point is one
// pixel at scale 1, as on the platform the sizes come from) and soft drop shadows.
namespace KitPaint {

QFont font(qreal points, QFont::Weight weight = QFont::Normal);
// Digits of equal width (counters that change in place).
QFont monospacedDigitFont(qreal points, QFont::Weight weight = QFont::Normal);
// The system's fixed-width font at a size in points of the kit.
QFont monospacedFont(qreal points, QFont::Weight weight = QFont::Normal);

// Paints the blurred shadow of `shape` (blur radius and offset in points) under what comes next.
void drawShadow(QPainter &p, const QPainterPath &shape, const QColor &color, qreal radius, QPointF offset);

// A rounded rectangle; "continuous" corners are drawn as plain circular ones.
QPainterPath roundedRect(const QRectF &r, qreal radius);
QPainterPath capsule(const QRectF &r);

} // namespace KitPaint
