#pragma once

#include "ui/ItemListLayout.h"

#include <QWidget>

// Tiles side by side when they fit at their ideal widths, else in a grid of two columns; a tile
// too narrow for a text cuts it and shows it whole in its tool tip.
class StatRow : public QWidget
{
    Q_OBJECT

public:
    explicit StatRow(QWidget *parent = nullptr);
    void addTile(QWidget *tile);
    // True while the tiles are laid out in one row.
    bool isSingleRow() const;
};

// The layout behind StatRow.
class StatRowLayout : public ItemListLayout
{
public:
    explicit StatRowLayout(QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSize() const override;

    bool fitsInOneRow(int width) const;
    // Tiles side by side at `width`: all of them, else two.
    int columnsFor(int width) const;
    bool lastWasSingleRow() const { return m_single; }

private:
    int doLayout(const QRect &rect, bool apply) const override;

    mutable bool m_single = true;
};
