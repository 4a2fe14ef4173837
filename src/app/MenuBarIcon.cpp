#include "app/MenuBarIcon.h"

#include "app/LogoGeometry.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <mutex>

namespace {

QImage menuBarIconDraw(qreal dpr, bool branded = false)
{
    const int px = int(std::lround(MenuBarIcon::size * dpr));
    QImage img(px, px, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(dpr, dpr);
    QPainterPath squares;
    for (const QPointF &origin : {QPointF(2.5, 2.5), QPointF(2.5, 10), QPointF(10, 10)})
        squares.addRoundedRect(QRectF(origin, QSizeF(5.5, 5.5)), 1.25, 1.25);
    p.fillPath(squares, branded ? LogoGeometry::squareColor() : QColor(Qt::black));
    QPainterPath leaf(QPointF(10, 8));
    leaf.cubicTo(QPointF(10.1, 4.6), QPointF(12.1, 2.6), QPointF(15.5, 2.5));
    leaf.cubicTo(QPointF(15.4, 5.9), QPointF(13.4, 7.9), QPointF(10, 8));
    leaf.closeSubpath();
    p.fillPath(leaf, branded ? LogoGeometry::leafColor() : QColor(Qt::black));
    p.end();
    img.setDevicePixelRatio(dpr);
    img.setText(QStringLiteral("Description"), QString::fromLatin1(MenuBarIcon::accessibilityDescription));
    return img;
}

} // namespace

QImage MenuBarIcon::image(qreal devicePixelRatio)
{
    static std::mutex mutex;
    static QHash<int, QImage> cache;
    const int key = int(std::lround(devicePixelRatio * 100));
    std::lock_guard lock(mutex);
    auto it = cache.find(key);
    if (it == cache.end())
        it = cache.insert(key, menuBarIconDraw(devicePixelRatio));
    return *it;
}

QIcon MenuBarIcon::icon()
{
    QIcon icon;
    icon.addPixmap(QPixmap::fromImage(image(1.0)));
    icon.addPixmap(QPixmap::fromImage(image(2.0)));
    icon.setIsMask(true);
    return icon;
}

QIcon MenuBarIcon::trayIcon()
{
    QIcon icon;
    icon.addPixmap(QPixmap::fromImage(menuBarIconDraw(1.0, true)));
    icon.addPixmap(QPixmap::fromImage(menuBarIconDraw(2.0, true)));
    return icon;
}
