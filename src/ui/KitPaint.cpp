#include "ui/KitPaint.h"

#include <QApplication>
#include <QCache>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <algorithm>
#include <cmath>
#include <vector>

namespace {

qreal kitpaintDpi()
{
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        return screen->logicalDotsPerInchY();
    return 96.0;
}

// One horizontal and one vertical box pass over the alpha channel of a premultiplied image.
void kitpaintBoxBlur(QImage &img, int r)
{
    if (r < 1)
        return;
    const int w = img.width();
    const int h = img.height();
    std::vector<int> line(size_t(std::max(w, h)));
    for (int pass = 0; pass < 2; ++pass) {
        const bool horizontal = pass == 0;
        const int outer = horizontal ? h : w;
        const int inner = horizontal ? w : h;
        for (int o = 0; o < outer; ++o) {
            auto pixel = [&](int i) -> QRgb & {
                return horizontal ? reinterpret_cast<QRgb *>(img.scanLine(o))[i]
                                  : reinterpret_cast<QRgb *>(img.scanLine(i))[o];
            };
            for (int i = 0; i < inner; ++i)
                line[size_t(i)] = qAlpha(pixel(i));
            int sum = 0;
            for (int i = -r; i <= r; ++i)
                sum += (i >= 0 && i < inner) ? line[size_t(i)] : 0;
            for (int i = 0; i < inner; ++i) {
                const int a = sum / (2 * r + 1);
                pixel(i) = qRgba(0, 0, 0, a);
                const int out = i - r;
                const int in = i + r + 1;
                sum -= (out >= 0) ? line[size_t(out)] : 0;
                sum += (in < inner) ? line[size_t(in)] : 0;
            }
        }
    }
}

} // namespace

QFont KitPaint::font(qreal points, QFont::Weight weight)
{
    QFont f = QApplication::font();
    f.setPointSizeF(points * 72.0 / kitpaintDpi());
    f.setWeight(weight);
    return f;
}

QFont KitPaint::monospacedDigitFont(qreal points, QFont::Weight weight)
{
    // The system font here already sets its digits at one width; Qt 6.4 cannot ask for it.
    return font(points, weight);
}

QFont KitPaint::monospacedFont(qreal points, QFont::Weight weight)
{
    QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    f.setPointSizeF(font(points).pointSizeF());
    f.setWeight(weight);
    return f;
}

namespace {

// What a finished shadow depends on: the shape as seen from its bounds' corner (where it is drawn
// from), its fill rule, the colour, the radius and the pixel ratio.
QByteArray kitpaintShadowKey(const QPainterPath &shape, const QRectF &bounds, const QColor &color, qreal radius,
                             qreal dpr)
{
    QByteArray key;
    key.reserve(int(32 + shape.elementCount() * 20));
    const auto add = [&key](auto value) { key.append(reinterpret_cast<const char *>(&value), sizeof value); };
    add(quint64(color.rgba64()));
    add(radius);
    add(dpr);
    add(int(shape.fillRule()));
    for (int i = 0; i < shape.elementCount(); ++i) {
        const QPainterPath::Element e = shape.elementAt(i);
        add(int(e.type));
        add(e.x - bounds.left());
        add(e.y - bounds.top());
    }
    return key;
}

} // namespace

void KitPaint::drawShadow(QPainter &p, const QPainterPath &shape, const QColor &color, qreal radius,
                          QPointF offset)
{
    if (color.alpha() == 0 || shape.isEmpty())
        return;
    const qreal dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    const int pad = int(std::ceil(radius * 2)) + 2;
    const QRectF bounds = shape.boundingRect().adjusted(-pad, -pad, pad, pad);
    // Blurring is most of a card's or a tile's paint, and cards of one size share one shadow: the
    // finished ones are kept (by bytes, the least used go first), so a hover or a scroll paints
    // without blurring again.
    thread_local QCache<QByteArray, QImage> finished(8 * 1024 * 1024);
    const QByteArray key = kitpaintShadowKey(shape, bounds, color, radius, dpr);
    if (const QImage *kept = finished.object(key)) {
        p.drawImage(bounds.topLeft() + offset, *kept);
        return;
    }
    QImage img((bounds.size() * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
    if (img.isNull())
        return;
    img.fill(Qt::transparent);
    {
        QPainter ip(&img);
        ip.setRenderHint(QPainter::Antialiasing);
        ip.scale(dpr, dpr);
        ip.translate(-bounds.topLeft());
        ip.fillPath(shape, Qt::black);
    }
    // Three box passes come close to a gaussian of the same radius.
    const int r = std::max(0, int(std::lround(radius * dpr / 2.0)));
    for (int i = 0; i < 3; ++i)
        kitpaintBoxBlur(img, r);
    // Colour the blurred alpha.
    {
        QPainter ip(&img);
        ip.setCompositionMode(QPainter::CompositionMode_SourceIn);
        ip.fillRect(img.rect(), color);
    }
    img.setDevicePixelRatio(dpr);
    p.drawImage(bounds.topLeft() + offset, img);
    const qsizetype bytes = img.sizeInBytes();
    finished.insert(key, new QImage(std::move(img)), bytes);
}

QPainterPath KitPaint::roundedRect(const QRectF &r, qreal radius)
{
    QPainterPath path;
    const qreal rad = std::min({radius, r.width() / 2, r.height() / 2});
    path.addRoundedRect(r, rad, rad);
    return path;
}

QPainterPath KitPaint::capsule(const QRectF &r)
{
    return roundedRect(r, std::min(r.width(), r.height()) / 2);
}
