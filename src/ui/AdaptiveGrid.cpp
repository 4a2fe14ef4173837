#include "ui/AdaptiveGrid.h"

#include <QWidget>
#include <algorithm>

AdaptiveGrid::AdaptiveGrid(int minimumItemWidth, int spacing, QWidget *parent)
    : QLayout(parent), m_minWidth(minimumItemWidth), m_gap(spacing)
{
    setContentsMargins(0, 0, 0, 0);
}

AdaptiveGrid::~AdaptiveGrid()
{
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void AdaptiveGrid::addItem(QLayoutItem *item)
{
    m_items.append(item);
}

QLayoutItem *AdaptiveGrid::itemAt(int index) const
{
    return index >= 0 && index < m_items.size() ? m_items[index] : nullptr;
}

QLayoutItem *AdaptiveGrid::takeAt(int index)
{
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

int AdaptiveGrid::columnsFor(int width) const
{
    return std::max(1, (width + m_gap) / (m_minWidth + m_gap));
}

QSize AdaptiveGrid::sizeHint() const
{
    const int w = 3 * m_minWidth + 2 * m_gap;
    return {w, heightForWidth(w)};
}

QSize AdaptiveGrid::minimumSize() const
{
    return {m_minWidth, heightForWidth(m_minWidth)};
}

int AdaptiveGrid::heightForWidth(int width) const
{
    return doLayout(QRect(0, 0, width, 0), false);
}

void AdaptiveGrid::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    doLayout(rect, true);
}

int AdaptiveGrid::doLayout(const QRect &rect, bool apply) const
{
    QList<QLayoutItem *> items;
    for (QLayoutItem *item : m_items)
        if (!item->isEmpty())
            items.append(item);
    if (items.isEmpty())
        return 0;
    const int cols = columnsFor(rect.width());
    const int itemW = std::max(1, (rect.width() - (cols - 1) * m_gap) / cols);
    int y = rect.y();
    for (int i = 0; i < items.size(); i += cols) {
        int rowH = 0;
        for (int c = 0; c < cols && i + c < items.size(); ++c) {
            QLayoutItem *item = items[i + c];
            const int h = item->hasHeightForWidth() ? item->heightForWidth(itemW) : item->sizeHint().height();
            rowH = std::max(rowH, h);
        }
        if (apply)
            for (int c = 0; c < cols && i + c < items.size(); ++c)
                items[i + c]->setGeometry(QRect(rect.x() + c * (itemW + m_gap), y, itemW, rowH));
        y += rowH + m_gap;
    }
    return y - m_gap - rect.y();
}
