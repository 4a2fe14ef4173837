#pragma once

#include "ui/ItemListLayout.h"

#include <QWidget>

// Tiles side by side when they fit at their ideal widths, else in a grid of two columns, else one
// below the other: a tile is never narrower than its texts need while a narrower grid fits.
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
    // Tiles side by side at `width`: all of them, else two or one, so each shows its texts whole.
    int columnsFor(int width) const;
    bool lastWasSingleRow() const { return m_single; }

private:
    int doLayout(const QRect &rect, bool apply) const override;

    mutable bool m_single = true;
};
