#include "app/BrandArtwork.h"

#include "app/LogoGeometry.h"

#include <QPainter>
#include <QPainterPath>

namespace {

QByteArray brandNumber(qreal v)
{
    // Four decimals are far below a pixel at any icon size; trailing zeros only add bytes.
    QByteArray text = QByteArray::number(v, 'f', 4);
    while (text.endsWith('0'))
        text.chop(1);
    if (text.endsWith('.'))
        text.chop(1);
    return text == "-0" ? QByteArray("0") : text;
}

QByteArray brandPoint(const QPainterPath::Element &e)
{
    return brandNumber(e.x) + ' ' + brandNumber(e.y);
}

QByteArray brandPathData(const QPainterPath &path)
{
    QByteArray d;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        if (!d.isEmpty())
            d += ' ';
        if (e.isMoveTo()) {
            if (i > 0)
                d += "Z ";
            d += "M " + brandPoint(e);
        } else if (e.isLineTo()) {
            d += "L " + brandPoint(e);
        } else if (e.isCurveTo() && i + 2 < path.elementCount()) {
            d += "C " + brandPoint(e) + ' ' + brandPoint(path.elementAt(i + 1)) + ' ' +
                 brandPoint(path.elementAt(i + 2));
            i += 2;
        }
    }
    return d + " Z";
}

QByteArray brandFill(const QColor &c)
{
    return c.name(QColor::HexRgb).toLatin1();
}

} // namespace

QByteArray BrandArtwork::svg()
{
    const auto grid = [](QPointF p) { return p; };
    QByteArray out =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"64\" height=\"64\" viewBox=\"0 0 64 64\">\n";
    const struct
    {
        QPainterPath path;
        QColor color;
    } shapes[] = {
        {LogoGeometry::platePath(1.0, grid), LogoGeometry::plateColor()},
        {LogoGeometry::squaresPath(1.0, grid), LogoGeometry::squareColor()},
        {LogoGeometry::leafPath(grid), LogoGeometry::leafColor()},
    };
    for (const auto &shape : shapes)
        out += "  <path fill=\"" + brandFill(shape.color) + "\" d=\"" + brandPathData(shape.path) + "\"/>\n";
    return out + "</svg>\n";
}

QImage BrandArtwork::image(int size)
{
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    LogoGeometry::draw(p, QRectF(0, 0, size, size), true);
    p.end();
    return image;
}
