#include "contextmenu/views/PanelParts.h"

#include "ui/KitLabel.h"
#include "ui/KitPaint.h"
#include "ui/Spacing.h"
#include "ui/SystemColor.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace PanelParts {

void TintedRow::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(KitPaint::roundedRect(QRectF(rect()), 7),
               SystemColor::withOpacity(SystemColor::primary(), 0.03));
}

QHBoxLayout *heading(const QString &title, const QString &detail)
{
    auto *row = new QHBoxLayout;
    row->setSpacing(Spacing::s); // the buttons a panel adds here stand apart
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *titleLabel = new KitLabel(title);
    titleLabel->points(13, QFont::DemiBold);
    auto *detailLabel = new KitLabel(detail);
    detailLabel->points(11).tone(KitLabel::Tone::secondary).wrap();
    texts->addWidget(titleLabel);
    texts->addWidget(detailLabel);
    row->addLayout(texts, 1);
    return row;
}

void retireLater(QWidget *widget)
{
    if (!widget)
        return;
    widget->hide();
    widget->deleteLater();
}

} // namespace PanelParts
