#include "taskmanager/views/TaskTable.h"

#include "ui/KitPaint.h"
#include "ui/ScrollStyle.h"

#include <QHeaderView>
#include <QPaintEvent>

QTableView *makeTaskTable(const QString &objectName)
{
    auto *table = new TaskTableView;
    table->setObjectName(objectName);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setAlternatingRowColors(true);
    table->setShowGrid(false);
    table->setWordWrap(false);
    table->setFont(KitPaint::font(12));
    table->verticalHeader()->hide();
    table->verticalHeader()->setDefaultSectionSize(24);
    table->setContextMenuPolicy(Qt::CustomContextMenu);
    ScrollStyle::apply(table); // the thin bars of every page, repainted at every sample
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    QHeaderView *header = table->horizontalHeader();
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(true);
    header->setHighlightSections(false);
    return table;
}

void TaskTableView::doItemsLayout()
{
    if (m_shown.empty() || !model()) {
        QTableView::doItemsLayout();
        return;
    }
    // As the item view does, without repainting rows that still show what they showed. Both
    // callers have stopped the pending layout before this.
    updateGeometries();
    const int width = viewport()->width();
    QRegion dirty;
    for (const Shown &shown : m_shown) {
        const int row = rowAt(shown.rect.top());
        const bool same = row >= 0 && shown.row.isValid() && shown.row.row() == row &&
                          shown.row.parent() == rootIndex() && rowViewportPosition(row) == shown.rect.top() &&
                          rowHeight(row) == shown.rect.height() && shown.rect.width() == width;
        if (!same)
            dirty += QRect(0, shown.rect.top(), width, shown.rect.height());
    }
    // Places below the last painted row that rows may now fill.
    const int below = m_shown.back().rect.bottom() + 1;
    if (below < viewport()->height())
        dirty += QRect(0, below, width, viewport()->height() - below);
    if (!dirty.isEmpty())
        viewport()->update(dirty);
}

void TaskTableView::setModel(QAbstractItemModel *model)
{
    QTableView::setModel(model);
    // Rows that change places leave the columns as they are; the header would repaint all of
    // itself at each.
    if (model) {
        disconnect(model, &QAbstractItemModel::layoutAboutToBeChanged, horizontalHeader(), nullptr);
        disconnect(model, &QAbstractItemModel::layoutChanged, horizontalHeader(), nullptr);
    }
}

void TaskTableView::paintEvent(QPaintEvent *event)
{
    QTableView::paintEvent(event);
    m_shown.clear();
    const QHeaderView *rows = verticalHeader();
    const int height = viewport()->height();
    const int first = rows->visualIndexAt(0);
    if (first < 0 || !model())
        return;
    for (int visual = first; visual < rows->count(); ++visual) {
        const int row = rows->logicalIndex(visual);
        if (rows->isSectionHidden(row))
            continue;
        const int top = rowViewportPosition(row);
        if (top >= height)
            break;
        m_shown.push_back({QRect(0, top, viewport()->width(), rowHeight(row)),
                           QPersistentModelIndex(model()->index(row, 0, rootIndex()))});
    }
}

void TaskTableView::dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                                const QList<int> &roles)
{
    // The item view drops a cell's repaint while a layout is pending, counting on repainting
    // everything after it: lay out first.
    executeDelayedItemsLayout();
    QTableView::dataChanged(topLeft, bottomRight, roles);
}
