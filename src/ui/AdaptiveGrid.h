#pragma once

#include <QLayout>

// A grid of as many equal columns as fit at a minimum item width, filled row by row.
class AdaptiveGrid : public QLayout
{
public:
    AdaptiveGrid(int minimumItemWidth, int spacing, QWidget *parent = nullptr);
    ~AdaptiveGrid() override;

    void addItem(QLayoutItem *item) override;
    int count() const override { return int(m_items.size()); }
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect &rect) override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }

    int columnsFor(int width) const;

private:
    int doLayout(const QRect &rect, bool apply) const;

    QList<QLayoutItem *> m_items;
    int m_minWidth;
    int m_gap;
};
