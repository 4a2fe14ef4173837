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

private:
    int doLayout(const QRect &rect, bool apply) const override;

    int m_minWidth;
    int m_gap;
};
