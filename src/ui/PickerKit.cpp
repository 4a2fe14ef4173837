#include "ui/PickerKit.h"

#include "ui/KitLabel.h"
#include "ui/Panel.h"
#include "ui/Spacing.h"

#include <QFrame>

QWidget *pageSection(const QString &title, const QList<QWidget *> &rows)
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Spacing::s + 2);
    auto *heading = new KitLabel(title);
    heading->points(13, QFont::DemiBold).tone(KitLabel::Tone::secondary);
    column->addWidget(heading);
    auto *panel = new Panel;
    auto *inner = new QWidget;
    QVBoxLayout *rowsStack = leadingStack(inner);
    rowsStack->setAlignment(Qt::Alignment());
    for (QWidget *row : rows)
        rowsStack->addWidget(row);
    panel->addWidget(inner);
    column->addWidget(panel);
    return box;
}

QFrame *pageDivider()
{
    auto *line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setStyleSheet(QStringLiteral("color: rgba(128,128,128,70);"));
    line->setFixedHeight(1);
    return line;
}
