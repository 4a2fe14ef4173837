#include "winkeys/WinLayoutIcon.h"

#include "winkeys/ICNS.h"

#include <QBuffer>
#include <QFont>
#include <QPainter>
#include <QPainterPath>

namespace WinLayoutIcon {

QImage render(int pixels)
{
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return image;
    image.fill(Qt::transparent);
    // 72 dots per inch, so one point of the font is one unit of the 16-unit drawing.
    image.setDotsPerMeterX(2835);
    image.setDotsPerMeterY(2835);
    const qreal scale = pixels * 0.0625;
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.scale(scale, scale);

    QPen pen(Qt::black, 1.2, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    pen.setMiterLimit(10);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // The path is inset by 0.8 points and the stroke is centred on it. Plain circular corners
    // stand in for the continuous ones, which this painter does not have.
    painter.drawRoundedRect(QRectF(0.8, 0.8, 16 - 2 * 0.8, 16 - 2 * 0.8), 3, 3);

    QFont font;
    font.setPointSizeF(9.5);
    font.setWeight(QFont::Bold);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QRectF(0, 0, 16, 16), Qt::AlignCenter, QStringLiteral("W"));
    painter.end();
    return image;
}

std::optional<QByteArray> renderICNS()
{
    static const std::pair<const char *, int> table[] = {
        {"icp4", 16}, {"icp5", 32}, {"ic11", 32}, {"ic12", 64}, {"ic07", 128},
    };
    QList<std::pair<QString, QByteArray>> entries;
    for (const auto &[type, pixels] : table) {
        const QImage image = render(pixels);
        if (image.isNull())
            continue;
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        if (!image.save(&buffer, "PNG") || png.isEmpty())
            continue;
        entries.append({QString::fromLatin1(type), png});
    }
    if (entries.isEmpty())
        return std::nullopt;
    return ICNS::make(entries);
}

} // namespace WinLayoutIcon
