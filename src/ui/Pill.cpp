#include "ui/Pill.h"

#include "ui/KitPaint.h"
#include "ui/SystemColor.h"

#include <QPainter>

Pill::Pill(const QString &text, const QColor &color, QWidget *parent)
    : QWidget(parent), m_text(text), m_color(color)
{
    setFont(KitPaint::font(9.5, QFont::DemiBold));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void Pill::setText(const QString &text)
{
    m_text = text;
    updateGeometry();
    update();
}

void Pill::setColor(const QColor &color)
{
    m_color = color;
    update();
}

QSize Pill::sizeHint() const
{
    const QFontMetricsF fm(font());
    return {int(std::ceil(fm.horizontalAdvance(m_text) + 12)), int(std::ceil(fm.height() + 4))};
}

void Pill::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(KitPaint::capsule(rect()), SystemColor::withOpacity(m_color, 0.15));
    p.setPen(m_color);
    p.setFont(font());
    p.drawText(rect(), Qt::AlignCenter, m_text);
}
