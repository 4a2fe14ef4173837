#include "env/views/SystemPathGroup.h"

#include "shared/FileExists.h"
#include "ui/Chip.h"
#include "ui/KitLabel.h"
#include "ui/KitPaint.h"
#include "ui/Spacing.h"
#include "ui/Symbols.h"
#include "ui/SystemColor.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

constexpr int kEntryIconWidth = 16;

QFont envMonoFont(qreal points, QFont::Weight weight = QFont::Normal)
{
    return KitPaint::monospacedFont(points, weight);
}

} // namespace

PathEntryLabel::PathEntryLabel(const PathItem &item, QWidget *parent) : QWidget(parent), m_item(item)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(Spacing::s);
    auto *icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("pathEntryIcon"));
    icon->setFixedWidth(kEntryIconWidth);
    const QColor iconColor =
        item.exists ? SystemColor::withOpacity(SystemColor::accent(), 0.8) : SystemColor::orange();
    icon->setPixmap(Symbols::pixmap(item.exists ? QStringLiteral("folder.fill")
                                                : QStringLiteral("exclamationmark.triangle.fill"),
                                    iconColor, 11, devicePixelRatioF()));
    icon->setProperty("symbol", item.exists ? QStringLiteral("folder.fill")
                                            : QStringLiteral("exclamationmark.triangle.fill"));
    row->addWidget(icon);
    // One line, its middle given way to "…" at whatever width the row has.
    auto *text = new KitLabel(item.entry, this);
    text->setObjectName(QStringLiteral("pathEntryText"));
    text->setTextFormat(Qt::PlainText);
    text->cutInMiddle().tone(item.exists ? KitLabel::Tone::primary : KitLabel::Tone::secondary);
    text->setFont(envMonoFont(12));
    text->setToolTip(item.entry);
    text->setMinimumWidth(0);
    row->addWidget(text, 1);
    if (!item.exists)
        row->addWidget(new Chip(QStringLiteral("Klasör yok"), SystemColor::orange(), {}, this));
    if (item.duplicate)
        row->addWidget(new Chip(QStringLiteral("Yinelenen"), SystemColor::purple(), {}, this));
}

QStringList PathEntryLabel::chips() const
{
    QStringList out;
    for (const Chip *chip : findChildren<Chip *>(QString(), Qt::FindDirectChildrenOnly))
        out.append(chip->text());
    return out;
}

SystemPathGroup::SystemPathGroup(const QString &title, const QStringList &entries, const QString &home,
                                 bool mine, QWidget *parent)
    : QWidget(parent), m_mine(mine)
{
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 2, 0, 2);
    stack->setSpacing(3);
    auto *caption = new QHBoxLayout;
    caption->setSpacing(6);
    auto *titleLabel = new QLabel(title, this);
    titleLabel->setObjectName(QStringLiteral("pathGroupTitle"));
    titleLabel->setFont(envMonoFont(11, QFont::DemiBold));
    QPalette palette = titleLabel->palette();
    palette.setColor(QPalette::WindowText, SystemColor::secondaryLabel());
    titleLabel->setPalette(palette);
    caption->addWidget(titleLabel);
    if (mine)
        caption->addWidget(new Chip(QStringLiteral("Tessaran"), SystemColor::accent(), {}, this));
    caption->addStretch(1);
    stack->addLayout(caption);
    // Rows are kept by position, so entries that repeat exactly still get one row each.
    for (const PathItem &item : PathAnalysis::items(entries, home, fileExists))
        stack->addWidget(new PathEntryLabel(item, this));
    // An empty list shows the caption alone.
}

QList<PathEntryLabel *> SystemPathGroup::labels() const
{
    return findChildren<PathEntryLabel *>(QString(), Qt::FindDirectChildrenOnly);
}
