#pragma once

#include "ui/ItemListLayout.h"

// A grid of as many equal columns as fit at a minimum item width, filled row by row.
class AdaptiveGrid : public ItemListLayout
{
public:
    AdaptiveGrid(int minimumItemWidth, int spacing, QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSize() const override;

    int columnsFor(int width) const;
    // Rows that fill the width: no more columns than items, and the items spread evenly over the
    // rows they need (six where five fit: two rows of three), each column still at least the
    // minimum width.
    void setFillsRows(bool on) { m_fillsRows = on; }
    // Space between rows where it differs from the space between columns.
    void setRowSpacing(int spacing) { m_rowGap = spacing; }

private:
    int doLayout(const QRect &rect, bool apply) const override;

    int m_minWidth;
    int m_gap;
    int m_rowGap = -1; // -1: as m_gap
    bool m_fillsRows = false;
};
