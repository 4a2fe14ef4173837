#pragma once

#include <QPersistentModelIndex>
#include <QString>
#include <QTableView>
#include <vector>

// The table both task-manager tabs show: whole rows, one at a time, alternating backgrounds, no
// grid, 24-point rows in the 12-point font, a context menu of its own and headers that sort.
QTableView *makeTaskTable(const QString &objectName);

// A table whose rows come, go and change places with every sample. After such a change the item
// view repaints its whole viewport; this one repaints only the places that now show another row
// (or none), and the cells whose data changed.
class TaskTableView : public QTableView
{
    Q_OBJECT

public:
    using QTableView::QTableView;
    void doItemsLayout() override;
    void setModel(QAbstractItemModel *model) override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                     const QList<int> &roles = QList<int>()) override;

private:
    // The row painted at each place of the viewport, as of the last paint.
    struct Shown
    {
        QRect rect;
        QPersistentModelIndex row;
    };
    std::vector<Shown> m_shown;
};
