#include "ui/AdaptiveGrid.h"

#include <QWidget>
#include <algorithm>

AdaptiveGrid::AdaptiveGrid(int minimumItemWidth, int spacing, QWidget *parent)
    : ItemListLayout(parent), m_minWidth(minimumItemWidth), m_gap(spacing)
{
    setContentsMargins(0, 0, 0, 0);
}

int AdaptiveGrid::columnsFor(int width) const
{
    const int fit = std::max(1, (width + m_gap) / (m_minWidth + m_gap));
    const int count = int(visibleItems().size());
    if (!m_fillsRows || count == 0)
        return fit;
    const int rows = (count + fit - 1) / fit;
    return (count + rows - 1) / rows;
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

int AdaptiveGrid::doLayout(const QRect &rect, bool apply) const
{
    const QList<QLayoutItem *> items = visibleItems();
    if (items.isEmpty())
        return 0;
    const int cols = columnsFor(rect.width());
    const int rowGap = m_rowGap >= 0 ? m_rowGap : m_gap;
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
        y += rowH + rowGap;
    }
    return y - rowGap - rect.y();
}
