#include "ui/ModuleBadge.h"

#include "ui/KitPaint.h"
#include "ui/Symbols.h"
#include "ui/SystemColor.h"

#include <QLinearGradient>
#include <QPainter>
#include <cmath>

ModuleBadge::ModuleBadge(const QString &symbol, int size, QWidget *parent)
    : QWidget(parent), m_symbol(symbol), m_size(size), m_margin(int(std::ceil(0.15 * size + 0.06 * size)))
{
    setFixedSize(size + 2 * m_margin, size + 2 * m_margin);
}

void ModuleBadge::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(m_margin, m_margin, m_size, m_size);
    const QPainterPath shape = KitPaint::roundedRect(r, 0.27 * m_size);
    KitPaint::drawShadow(p, shape, SystemColor::withOpacity(SystemColor::kitAccent(), 0.35), 0.15 * m_size,
                         QPointF(0, 0.06 * m_size));
    QLinearGradient g(r.topLeft(), r.bottomRight());
    g.setColorAt(0, SystemColor::kitAccent());
    g.setColorAt(1, QColor::fromRgbF(0.36f, 0.30f, 0.96f));
    p.fillPath(shape, g);
    p.setPen(QPen(QColor(255, 255, 255, int(255 * 0.25)), 1));
    p.drawPath(KitPaint::roundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 0.27 * m_size));
    const qreal glyph = 0.45 * m_size;
    p.drawPixmap(QPointF(r.left() + (m_size - glyph) / 2, r.top() + (m_size - glyph) / 2),
                 Symbols::pixmap(m_symbol, Qt::white, glyph, devicePixelRatioF()));
}
