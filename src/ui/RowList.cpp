#include "ui/RowList.h"

#include <QResizeEvent>

RowList::RowList(QWidget *parent) : QListWidget(parent)
{
    setResizeMode(QListView::Adjust);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

void RowList::resizeEvent(QResizeEvent *event)
{
    QListWidget::resizeEvent(event);
    if (event->size().width() != event->oldSize().width())
        doItemsLayout();
}
