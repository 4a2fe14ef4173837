#include "ui/StatRow.h"

#include "ui/Spacing.h"

#include <algorithm>

namespace {
constexpr int kStatRowGap = 16;
}

StatRow::StatRow(QWidget *parent) : QWidget(parent)
{
    auto *layout = new StatRowLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void StatRow::addTile(QWidget *tile)
{
    layout()->addWidget(tile);
}

bool StatRow::isSingleRow() const
{
    return static_cast<StatRowLayout *>(layout())->fitsInOneRow(contentsRect().width());
}

StatRowLayout::StatRowLayout(QWidget *parent) : ItemListLayout(parent) {}

bool StatRowLayout::fitsInOneRow(int width) const
{
    int ideal = 0;
    int n = 0;
    for (QLayoutItem *item : m_items) {
        if (item->isEmpty())
            continue;
        ideal += item->sizeHint().width();
        ++n;
    }
    return ideal + std::max(0, n - 1) * kStatRowGap <= width;
}

QSize StatRowLayout::sizeHint() const
{
    int w = 0;
    int h = 0;
    int n = 0;
    for (QLayoutItem *item : m_items) {
        if (item->isEmpty())
            continue;
        w += item->sizeHint().width();
        h = std::max(h, item->sizeHint().height());
        ++n;
    }
    const QMargins m = contentsMargins();
    return {w + std::max(0, n - 1) * kStatRowGap + m.left() + m.right(), h + m.top() + m.bottom()};
}

QSize StatRowLayout::minimumSize() const
{
    // Two columns of the narrowest tiles.
    int w = 0;
    for (QLayoutItem *item : m_items)
        if (!item->isEmpty())
            w = std::max(w, item->minimumSize().width());
    const int n = int(visibleItems().size());
    if (n > 1)
        w = 2 * w + kStatRowGap;
    const QMargins m = contentsMargins();
    return {w + m.left() + m.right(), heightForWidth(w + m.left() + m.right())};
}

int StatRowLayout::columnsFor(int width) const
{
    const int n = int(visibleItems().size());
    return fitsInOneRow(width) ? std::max(1, n) : std::min(2, n);
}

int StatRowLayout::doLayout(const QRect &rect, bool apply) const
{
    const QRect r = rect.marginsRemoved(contentsMargins());
    const QList<QLayoutItem *> items = visibleItems();
    if (items.isEmpty())
        return 0;
    m_single = fitsInOneRow(r.width());
    if (m_single) {
        // One row at the row's ideal height; the offered width is shared out evenly.
        int h = 0;
        for (QLayoutItem *item : items)
            h = std::max(h, item->sizeHint().height());
        const int n = int(items.size());
        const int w = (r.width() - (n - 1) * kStatRowGap) / n;
        if (apply) {
            int x = r.x();
            for (QLayoutItem *item : items) {
                item->setGeometry(QRect(x, r.y(), w, h));
                x += w + kStatRowGap;
            }
        }
        return h + contentsMargins().top() + contentsMargins().bottom();
    }
    const int columns = columnsFor(r.width());
    const int colW = std::max(10, (r.width() - (columns - 1) * kStatRowGap) / columns);
    int y = r.y();
    for (int i = 0; i < items.size(); i += columns) {
        int h = 0;
        for (int c = 0; c < columns && i + c < items.size(); ++c)
            h = std::max(h, items[i + c]->sizeHint().height());
        if (apply)
            for (int c = 0; c < columns && i + c < items.size(); ++c)
                items[i + c]->setGeometry(QRect(r.x() + c * (colW + kStatRowGap), y, colW, h));
        y += h + kStatRowGap;
    }
    return y - kStatRowGap - r.y() + contentsMargins().top() + contentsMargins().bottom();
}
