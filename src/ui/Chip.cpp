#include "ui/Chip.h"

#include "ui/KitPaint.h"
#include "ui/Symbols.h"
#include "ui/SystemColor.h"

#include <QPainter>

namespace {
constexpr qreal kChipSymbolSize = 9.5;
}

Chip::Chip(const QString &text, const QColor &color, const QString &symbol, QWidget *parent)
    : QWidget(parent), m_text(text), m_color(color), m_symbol(symbol)
{
    setFont(KitPaint::font(11, QFont::Medium));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void Chip::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    updateGeometry();
    update();
}

QSize Chip::sizeHint() const
{
    const QFontMetricsF fm(font());
    qreal w = fm.horizontalAdvance(m_text) + 16;
    if (!m_symbol.isEmpty())
        w += kChipSymbolSize + 4;
    return {int(std::ceil(w)), int(std::ceil(fm.height() + 6))};
}

void Chip::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(KitPaint::capsule(rect()), SystemColor::withOpacity(m_color, 0.14));
    qreal x = 8;
    if (!m_symbol.isEmpty()) {
        const QPixmap pm = Symbols::pixmap(m_symbol, m_color, kChipSymbolSize, devicePixelRatioF());
        p.drawPixmap(QPointF(x, (height() - kChipSymbolSize) / 2.0), pm);
        x += kChipSymbolSize + 4;
    }
    p.setPen(m_color);
    p.setFont(font());
    p.drawText(QRectF(x, 0, width() - x - 8, height()), Qt::AlignVCenter | Qt::AlignLeft, m_text);
}
