#pragma once

#include <QListWidget>

// A list of row widgets (setItemWidget) whose rows always span the list's width: the rows are
// laid out again at once on every change of width, not after the list's usual delay, so a
// switch at a row's trailing edge never ends up outside the list.
class RowList : public QListWidget
{
    Q_OBJECT

public:
    explicit RowList(QWidget *parent = nullptr);

protected:
    void resizeEvent(QResizeEvent *event) override;
};
