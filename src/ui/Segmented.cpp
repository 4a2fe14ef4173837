#include "ui/Segmented.h"

#include "ui/SystemColor.h"

#include <QButtonGroup>
#include <QEvent>
#include <QHBoxLayout>
#include <QPushButton>

Segmented::Segmented(QButtonGroup *group, const QStringList &titles, QWidget *parent) : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    for (int i = 0; i < titles.size(); ++i) {
        auto *button = new QPushButton(titles.at(i));
        button->setCheckable(true);
        button->setFocusPolicy(Qt::TabFocus);
        button->setProperty("segmentEdge", i == 0 ? QStringLiteral("first")
                                            : i == titles.size() - 1 ? QStringLiteral("last")
                                                                     : QStringLiteral("inner"));
        group->addButton(button, i);
        row->addWidget(button);
    }
    group->setExclusive(true);
    restyle();
}

void Segmented::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange)
        restyle();
}

void Segmented::restyle()
{
    const QString border = SystemColor::withOpacity(SystemColor::primary(), 0.16).name(QColor::HexArgb);
    const QString style =
        QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid %3; border-right: none; "
                       "padding: 3px 12px; }"
                       "QPushButton:checked { background: %4; color: #ffffff; }"
                       "QPushButton[segmentEdge=\"first\"] { border-top-left-radius: 6px; "
                       "border-bottom-left-radius: 6px; }"
                       "QPushButton[segmentEdge=\"last\"] { border-right: 1px solid %3; "
                       "border-top-right-radius: 6px; border-bottom-right-radius: 6px; }")
            .arg(SystemColor::withOpacity(SystemColor::primary(), 0.04).name(QColor::HexArgb),
                 SystemColor::label().name(QColor::HexArgb), border, SystemColor::accent().name(QColor::HexArgb));
    if (styleSheet() != style)
        setStyleSheet(style);
}
