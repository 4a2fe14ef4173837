#include "ui/ItemListLayout.h"

ItemListLayout::ItemListLayout(QWidget *parent) : QLayout(parent) {}

ItemListLayout::~ItemListLayout()
{
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void ItemListLayout::addItem(QLayoutItem *item)
{
    m_items.append(item);
}

QLayoutItem *ItemListLayout::itemAt(int index) const
{
    return index >= 0 && index < m_items.size() ? m_items[index] : nullptr;
}

QLayoutItem *ItemListLayout::takeAt(int index)
{
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

int ItemListLayout::heightForWidth(int width) const
{
    return doLayout(QRect(0, 0, width, 0), false);
}

void ItemListLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    doLayout(rect, true);
}

QList<QLayoutItem *> ItemListLayout::visibleItems() const
{
    QList<QLayoutItem *> items;
    for (QLayoutItem *item : m_items)
        if (!item->isEmpty())
            items.append(item);
    return items;
}
