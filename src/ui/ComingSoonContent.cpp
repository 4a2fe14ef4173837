#include "ui/ComingSoonContent.h"

#include "ui/Appearance.h"
#include "ui/KitLabel.h"
#include "ui/Panel.h"
#include "ui/Spacing.h"
#include "ui/Symbols.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

ComingSoonContent::ComingSoonContent(const ModuleDescriptor &module, QWidget *parent)
    : QWidget(parent), m_rows(module.highlights())
{
    setObjectName(QStringLiteral("comingSoon"));
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(16);
    auto *panel = new Panel(Layout::contentPadding);
    panel->body()->setSpacing(12);
    auto *heading = new KitLabel(QStringLiteral("Neler olacak"));
    heading->points(14, QFont::DemiBold);
    heading->setObjectName(QStringLiteral("comingSoonHeading"));
    panel->addWidget(heading);
    const QColor tint = module.color(Appearance::isDark());
    for (const QString &text : m_rows) {
        auto *row = new QHBoxLayout;
        row->setSpacing(10);
        auto *check = new QLabel;
        check->setPixmap(
            Symbols::pixmap(QStringLiteral("checkmark.circle.fill"), tint, 14, devicePixelRatioF()));
        check->setFixedSize(14, 14);
        row->addWidget(check, 0, Qt::AlignVCenter);
        auto *label = new KitLabel(text);
        label->points(13).wrap();
        row->addWidget(label, 1);
        panel->body()->addLayout(row);
    }
    v->addWidget(panel);
    v->addStretch(1);
}
