#include "ui/Card.h"

#include "ui/KitPaint.h"
#include "ui/SystemColor.h"

#include <QPainter>
#include <QVBoxLayout>

namespace {
// Space for the shadow (radius 6, 2 down) around the card's face.
const QMargins kCardShadowMargins{4, 2, 4, 6};
} // namespace

Card::Card(QWidget *content, QWidget *parent) : QWidget(parent), m_layout(new QVBoxLayout(this))
{
    m_layout->setContentsMargins(kCardShadowMargins);
    m_layout->setSpacing(0);
    if (content)
        setContent(content);
}

void Card::setContent(QWidget *content)
{
    if (m_content)
        m_content->deleteLater();
    m_content = content;
    m_layout->addWidget(content);
}

void Card::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF face = QRectF(rect()).marginsRemoved(QMarginsF(kCardShadowMargins));
    const QPainterPath shape = KitPaint::roundedRect(face, 10);
    KitPaint::drawShadow(p, shape, QColor(0, 0, 0, int(255 * 0.05)), 6, QPointF(0, 2));
    p.fillPath(shape, SystemColor::controlBackground());
    p.setPen(QPen(SystemColor::withOpacity(SystemColor::primary(), 0.08), 1));
    p.drawPath(KitPaint::roundedRect(face.adjusted(0.5, 0.5, -0.5, -0.5), 10));
}
