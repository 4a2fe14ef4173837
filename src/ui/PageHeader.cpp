#include "ui/PageHeader.h"

#include "ui/KitLabel.h"
#include "ui/ModuleIcon.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

PageHeader::PageHeader(const QString &title, const QString &subtitle, QWidget *icon,
                       const QList<QWidget *> &chips, QWidget *trailing, QWidget *parent)
    : QWidget(parent), m_chips(chips), m_trailing(trailing), m_icon(icon)
{
    setObjectName(QStringLiteral("pageHeader"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    if (icon) {
        // A shadow margin around the icon must not widen the gap to the title.
        int margin = 0;
        if (auto *mi = qobject_cast<ModuleIcon *>(icon))
            margin = mi->shadowMargin();
        if (margin > 0) {
            row->setSpacing(0);
            row->addWidget(icon, 0, Qt::AlignVCenter);
            row->addSpacing(std::max(0, 12 - margin));
        } else {
            row->addWidget(icon, 0, Qt::AlignVCenter);
        }
    }

    auto *texts = new QVBoxLayout;
    texts->setSpacing(3);
    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(8);
    m_title = new KitLabel(title);
    m_title->setObjectName(QStringLiteral("pageTitle"));
    m_title->points(21, QFont::Bold);
    m_title->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    titleRow->addWidget(m_title);
    // Parented from the start: made visible while parentless, it would map as a window of its own.
    m_chipRow = new QWidget(this);
    m_chipRow->setObjectName(QStringLiteral("pageChips"));
    auto *chipLayout = new QHBoxLayout(m_chipRow);
    chipLayout->setContentsMargins(0, 0, 0, 0);
    chipLayout->setSpacing(8);
    for (QWidget *chip : chips)
        chipLayout->addWidget(chip, 0, Qt::AlignVCenter);
    m_chipRow->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    titleRow->addWidget(m_chipRow, 0, Qt::AlignVCenter);
    titleRow->addStretch(1);
    m_chipRow->setVisible(!chips.isEmpty());
    texts->addLayout(titleRow);
    m_subtitle = new KitLabel(subtitle);
    m_subtitle->setObjectName(QStringLiteral("pageSubtitle"));
    // Two lines where the window is narrow: the page says what it is for in full.
    m_subtitle->points(12.5).tone(KitLabel::Tone::secondary).maxLines(2);
    texts->addWidget(m_subtitle);
    row->addLayout(texts, 1);
    row->addSpacing(16);
    if (trailing)
        row->addWidget(trailing, 0, Qt::AlignVCenter);
}

QString PageHeader::title() const
{
    return m_title->text();
}
QString PageHeader::subtitle() const
{
    return m_subtitle->text();
}
bool PageHeader::chipsShown() const
{
    return !m_chips.isEmpty() && !m_chipRow->isHidden();
}

void PageHeader::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    fitChips();
}

void PageHeader::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    fitChips();
}

void PageHeader::fitChips()
{
    if (m_chips.isEmpty())
        return;
    // The room beside the title: the header less icon, gaps and trailing control.
    int used = m_title->sizeHint().width() + 8 + 16;
    if (m_icon)
        used += m_icon->sizeHint().width() + 12;
    if (m_trailing)
        used += m_trailing->sizeHint().width();
    const bool fits = used + m_chipRow->sizeHint().width() <= width();
    if (fits == m_chipRow->isHidden())
        m_chipRow->setVisible(fits);
}
