#pragma once

#include <QLayout>
#include <QWidget>

// Tiles side by side when they fit at their ideal widths, else in a grid of two columns.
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
class StatRowLayout : public QLayout
{
public:
    explicit StatRowLayout(QWidget *parent = nullptr);
    ~StatRowLayout() override;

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

    bool fitsInOneRow(int width) const;
    bool lastWasSingleRow() const { return m_single; }

private:
    int doLayout(const QRect &rect, bool apply) const;

    QList<QLayoutItem *> m_items;
    mutable bool m_single = true;
};
