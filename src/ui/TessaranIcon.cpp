#include "ui/TessaranIcon.h"

#include "app/LogoGeometry.h"
#include "ui/KitPaint.h"

#include <QPainter>

QImage TessaranIcon::render(int pixels)
{
    QImage img(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(pixels / qreal(canvas), pixels / qreal(canvas));
    // 824 points of plate: the 64-unit grid spans 824 × 64 / 60.
    const qreal side = 824.0 * 64.0 / 60.0;
    const QRectF target((canvas - side) / 2, (canvas - side) / 2, side, side);
    const qreal scale = side / 64.0;
    QPainterPath plate;
    plate.addRoundedRect(
        QRectF(target.topLeft() + LogoGeometry::plate.topLeft() * scale, LogoGeometry::plate.size() * scale),
        LogoGeometry::plateRadius * scale, LogoGeometry::plateRadius * scale);
    KitPaint::drawShadow(p, plate, QColor(0, 0, 0, int(255 * 0.28)), 12, QPointF(0, 10));
    LogoGeometry::draw(p, target, true);
    p.end();
    return img;
}
