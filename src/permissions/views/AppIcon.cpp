#include "permissions/views/AppIcon.h"

#include "ui/Symbols.h"
#include "ui/SystemColor.h"

#include <QPainter>
#include <QPainterPath>

AppIcon::AppIcon(const QImage &image, bool isTool, int size, QWidget *parent)
    : QWidget(parent), m_image(image), m_isTool(isTool)
{
    setObjectName(QStringLiteral("appIcon"));
    setFixedSize(size, size);
}

QString AppIcon::placeholderSymbol() const
{
    if (hasImage())
        return {};
    return m_isTool ? QStringLiteral("terminal") : QStringLiteral("app.dashed");
}

void AppIcon::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF frame = rect();
    if (hasImage()) {
        p.drawImage(frame, m_image);
        return;
    }
    QPainterPath square;
    square.addRoundedRect(frame, 5, 5);
    p.fillPath(square, SystemColor::withOpacity(SystemColor::primary(), 0.08));
    const qreal points = 13;
    const QPixmap symbol =
        Symbols::pixmap(placeholderSymbol(), SystemColor::secondaryLabel(), points, devicePixelRatioF());
    const QSizeF size = QSizeF(symbol.size()) / symbol.devicePixelRatio();
    p.drawPixmap(QPointF(frame.center().x() - size.width() / 2, frame.center().y() - size.height() / 2),
                 symbol);
}
