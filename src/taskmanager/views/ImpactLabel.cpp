#include "taskmanager/views/ImpactLabel.h"

#include "ui/Appearance.h"
#include "ui/KitPaint.h"
#include "ui/SystemColor.h"

#include <QFontMetricsF>
#include <QPainter>

namespace {
constexpr qreal impactPadX = 7;
constexpr qreal impactPadY = 1;
} // namespace

ImpactLabel::ImpactLabel(StartupImpact impact, QWidget *parent) : QWidget(parent), m_impact(impact)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void ImpactLabel::setImpact(StartupImpact impact)
{
    m_impact = impact;
    updateGeometry();
    update();
}

QColor ImpactLabel::mediumColor()
{
    return Appearance::isDark() ? SystemColor::yellow() : QColor::fromRgbF(0.7f, 0.5f, 0.0f, 1.0f);
}

QColor ImpactLabel::color(StartupImpact impact)
{
    switch (impact) {
    case StartupImpact::none:
        return SystemColor::secondaryLabel();
    case StartupImpact::low:
        return SystemColor::green();
    case StartupImpact::medium:
        return mediumColor();
    case StartupImpact::high:
        return SystemColor::orange();
    }
    return {};
}

qreal ImpactLabel::capsuleOpacity(StartupImpact impact)
{
    return impact == StartupImpact::none ? 0.08 : 0.15;
}

QFont ImpactLabel::font()
{
    return KitPaint::font(11, QFont::Medium);
}

QSizeF ImpactLabel::size(StartupImpact impact)
{
    const QFontMetricsF fm(font());
    return {fm.horizontalAdvance(StartupImpacts::title(impact)) + 2 * impactPadX, fm.height() + 2 * impactPadY};
}

void ImpactLabel::paint(QPainter &p, const QRectF &rect, StartupImpact impact, const QColor &selectedText)
{
    const QSizeF s = size(impact);
    const QRectF capsule(rect.left(), rect.center().y() - s.height() / 2, s.width(), s.height());
    const QColor tint = selectedText.isValid() ? selectedText : color(impact);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(SystemColor::withOpacity(tint, capsuleOpacity(impact)));
    p.drawPath(KitPaint::capsule(capsule));
    p.setFont(font());
    p.setPen(tint);
    p.drawText(capsule, Qt::AlignCenter | Qt::TextSingleLine, StartupImpacts::title(impact));
    p.restore();
}

QSize ImpactLabel::sizeHint() const
{
    return size(m_impact).toSize() + QSize(1, 1);
}

void ImpactLabel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    paint(p, rect(), m_impact);
}
