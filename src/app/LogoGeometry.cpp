#include "app/LogoGeometry.h"

#include <QPainter>

QColor LogoGeometry::plateColor()
{
    static const QColor c(247, 249, 255);
    return c;
}

QColor LogoGeometry::squareColor()
{
    static const QColor c(51, 87, 216);
    return c;
}

QColor LogoGeometry::leafColor()
{
    static const QColor c(40, 180, 106);
    return c;
}

QPainterPath LogoGeometry::platePath(qreal scale, const PointMap &map)
{
    QPainterPath path;
    path.addRoundedRect(QRectF(map(plate.topLeft()), plate.size() * scale), plateRadius * scale,
                        plateRadius * scale);
    return path;
}

QPainterPath LogoGeometry::squaresPath(qreal scale, const PointMap &map)
{
    QPainterPath path;
    for (const QRectF &sq : squares) {
        const QPointF origin = map(sq.topLeft());
        path.addRoundedRect(QRectF(origin, sq.size() * scale), squareRadius * scale, squareRadius * scale);
    }
    return path;
}

QPainterPath LogoGeometry::leafPath(const PointMap &map)
{
    QPainterPath path(map({34, 30}));
    path.cubicTo(map({34.2, 19.4}), map({40, 13}), map({51, 13}));
    path.cubicTo(map({50.9, 23.4}), map({45.2, 30}), map({34, 30}));
    path.closeSubpath();
    return path;
}

void LogoGeometry::draw(QPainter &p, const QRectF &target, bool withPlate)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    qreal scale;
    PointMap map;
    if (withPlate) {
        scale = target.width() / 64.0;
        map = [scale, target](QPointF g) { return target.topLeft() + g * scale; };
        QPainterPath platePath = LogoGeometry::platePath(scale, map);
        platePath.setFillRule(Qt::WindingFill);
        p.fillPath(platePath, plateColor());
    } else {
        scale = target.width() / markRect.width();
        map = [scale, target](QPointF g) { return target.topLeft() + (g - markRect.topLeft()) * scale; };
    }
    QPainterPath sq = squaresPath(scale, map);
    sq.setFillRule(Qt::WindingFill);
    p.fillPath(sq, squareColor());
    QPainterPath leaf = leafPath(map);
    leaf.setFillRule(Qt::WindingFill);
    p.fillPath(leaf, leafColor());
    p.restore();
}
