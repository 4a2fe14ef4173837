#include "ui/AppIconView.h"

#include "app/LogoGeometry.h"
#include "ui/KitPaint.h"

#include <QPainter>

AppIconView::AppIconView(int size, QWidget *parent) : QWidget(parent), m_size(size)
{
    setFixedSize(size, size);
}

void AppIconView::setShadow(const QColor &color, qreal radius, QPointF offset)
{
    m_shadowColor = color;
    m_shadowRadius = radius;
    m_shadowOffset = offset;
    update();
}

void AppIconView::setFrameSize(int frame)
{
    setFixedSize(frame, frame);
}

void AppIconView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF target((width() - m_size) / 2.0, (height() - m_size) / 2.0, m_size, m_size);
    if (m_shadowColor.alpha() > 0) {
        const qreal scale = m_size / 64.0;
        QPainterPath plate;
        plate.addRoundedRect(QRectF(target.topLeft() + LogoGeometry::plate.topLeft() * scale,
                                    LogoGeometry::plate.size() * scale),
                             LogoGeometry::plateRadius * scale, LogoGeometry::plateRadius * scale);
        KitPaint::drawShadow(p, plate, m_shadowColor, m_shadowRadius, m_shadowOffset);
    }
    LogoGeometry::draw(p, target, true);
}
