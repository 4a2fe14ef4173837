#include "ui/Chip.h"

#include "ui/KitPaint.h"
#include "ui/Symbols.h"
#include "ui/SystemColor.h"

#include <QPainter>

namespace {

constexpr qreal kChipSymbolSize = 9.5;

// What the two looks differ in.
struct ChipMetrics
{
    qreal points;
    QFont::Weight weight;
    qreal tint;
    qreal padX; // each side
    qreal padY; // both sides together
};

ChipMetrics chipMetrics(Chip::Look look)
{
    return look == Chip::Look::pill ? ChipMetrics{9.5, QFont::DemiBold, 0.15, 6, 4}
                                    : ChipMetrics{11, QFont::Medium, 0.14, 8, 6};
}

} // namespace

Chip::Chip(const QString &text, const QColor &color, const QString &symbol, QWidget *parent)
    : Chip(Look::chip, text, color, symbol, parent)
{
}

Chip::Chip(Look look, const QString &text, const QColor &color, const QString &symbol, QWidget *parent)
    : QWidget(parent), m_look(look), m_text(text), m_color(color), m_symbol(symbol)
{
    const ChipMetrics metrics = chipMetrics(m_look);
    setFont(KitPaint::font(metrics.points, metrics.weight));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

Chip *Chip::pill(const QString &text, const QColor &color, QWidget *parent)
{
    return new Chip(Look::pill, text, color, {}, parent);
}

void Chip::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    updateGeometry();
    update();
}

void Chip::setColor(const QColor &color)
{
    m_color = color;
    update();
}

QSize Chip::sizeHint() const
{
    const ChipMetrics metrics = chipMetrics(m_look);
    const QFontMetricsF fm(font());
    qreal w = fm.horizontalAdvance(m_text) + 2 * metrics.padX;
    if (!m_symbol.isEmpty())
        w += kChipSymbolSize + 4;
    return {int(std::ceil(w)), int(std::ceil(fm.height() + metrics.padY))};
}

void Chip::paintEvent(QPaintEvent *)
{
    const ChipMetrics metrics = chipMetrics(m_look);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(KitPaint::capsule(rect()), SystemColor::withOpacity(m_color, metrics.tint));
    p.setPen(m_color);
    p.setFont(font());
    if (m_look == Look::pill) {
        p.drawText(rect(), Qt::AlignCenter, m_text);
        return;
    }
    qreal x = metrics.padX;
    if (!m_symbol.isEmpty()) {
        const QPixmap pm = Symbols::pixmap(m_symbol, m_color, kChipSymbolSize, devicePixelRatioF());
        p.drawPixmap(QPointF(x, (height() - kChipSymbolSize) / 2.0), pm);
        x += kChipSymbolSize + 4;
    }
    p.drawText(QRectF(x, 0, width() - x - metrics.padX, height()), Qt::AlignVCenter | Qt::AlignLeft, m_text);
}
