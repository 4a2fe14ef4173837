#include "permissions/views/CountBadge.h"

#include "ui/KitPaint.h"
#include "ui/SystemColor.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

CountBadge::CountBadge(int n, QWidget *parent) : QWidget(parent), m_n(n)
{
    setObjectName(QStringLiteral("countBadge"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QFont CountBadge::badgeFont() const
{
    // The kit's points, as every other text of the page: Qt's own points came out a third larger.
    return KitPaint::monospacedDigitFont(10.5, QFont::Medium);
}

QSize CountBadge::sizeHint() const
{
    const QFontMetricsF fm(badgeFont());
    return QSize(qCeil(fm.horizontalAdvance(QString::number(m_n)) + 12), qCeil(fm.height() + 2));
}

void CountBadge::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(opacity());
    const QRectF frame = QRectF(rect());
    QPainterPath capsule;
    capsule.addRoundedRect(frame, frame.height() / 2, frame.height() / 2);
    p.fillPath(capsule, SystemColor::withOpacity(SystemColor::primary(), 0.07));
    p.setFont(badgeFont());
    p.setPen(SystemColor::secondaryLabel());
    p.drawText(frame, Qt::AlignCenter, QString::number(m_n));
}
