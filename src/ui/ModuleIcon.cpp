#include "ui/ModuleIcon.h"

#include "ui/KitPaint.h"
#include "ui/Symbols.h"

#include <QLinearGradient>
#include <QPainter>
#include <cmath>

ModuleIcon::ModuleIcon(const QString &symbol, const QColor &color, int size, QWidget *parent)
    : QWidget(parent), m_symbol(symbol), m_color(color), m_size(size)
{
    setFixedSize(size, size);
}

void ModuleIcon::setColor(const QColor &color)
{
    m_color = color;
    update();
}

void ModuleIcon::setOpacity(qreal opacity)
{
    m_opacity = opacity;
    update();
}

void ModuleIcon::setShadow(const QColor &color, qreal radius, QPointF offset)
{
    m_shadowColor = color;
    m_shadowRadius = radius;
    m_shadowOffset = offset;
    m_margin = color.alpha() > 0 || radius > 0
                   ? int(std::ceil(radius + std::max(std::abs(offset.x()), std::abs(offset.y()))))
                   : 0;
    setFixedSize(m_size + 2 * m_margin, m_size + 2 * m_margin);
    update();
}

void ModuleIcon::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(m_opacity);
    const QRectF r(m_margin, m_margin, m_size, m_size);
    const QPainterPath shape = KitPaint::roundedRect(r, 0.24 * m_size);
    if (m_shadowColor.alpha() > 0)
        KitPaint::drawShadow(p, shape, m_shadowColor, m_shadowRadius, m_shadowOffset);
    // The platform's gradient of a colour: a little lighter at the top.
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, m_color.lighter(118));
    g.setColorAt(1, m_color);
    p.fillPath(shape, g);
    const qreal glyph = 0.5 * m_size;
    const QPixmap pm = Symbols::pixmap(m_symbol, Qt::white, glyph, devicePixelRatioF());
    p.drawPixmap(QPointF(m_margin + (m_size - glyph) / 2.0, m_margin + (m_size - glyph) / 2.0), pm);
}
