#include "winkeys/WinLayoutIcon.h"

#include <QFont>
#include <QPainter>

namespace WinLayoutIcon {

QImage render(int pixels, const QString &label)
{
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return image;
    image.fill(Qt::transparent);
    // 72 dots per inch, so one point of the font is one unit of the 16-unit drawing.
    image.setDotsPerMeterX(2835);
    image.setDotsPerMeterY(2835);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.scale(pixels * 0.0625, pixels * 0.0625);

    QPen pen(Qt::black, 1.2, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    pen.setMiterLimit(10);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(0.8, 0.8, 16 - 2 * 0.8, 16 - 2 * 0.8), 3, 3);

    // Up to three letters fit inside the outline, smaller the more there are.
    const QString text = label.left(3);
    QFont font;
    font.setPointSizeF(text.size() <= 1 ? 9.5 : text.size() == 2 ? 7 : 5);
    font.setWeight(QFont::Bold);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QRectF(0, 0, 16, 16), Qt::AlignCenter, text);
    painter.end();
    return image;
}

QString groupShortName(WinLayoutID id)
{
    switch (id) {
    case WinLayoutID::turkishQ:
        return QStringLiteral("TRQ");
    case WinLayoutID::turkishF:
        return QStringLiteral("TRF");
    case WinLayoutID::usEnglish:
        break;
    }
    return QStringLiteral("US");
}

} // namespace WinLayoutIcon
