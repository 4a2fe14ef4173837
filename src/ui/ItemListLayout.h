#pragma once

#include <QLayout>
#include <QList>

// The item bookkeeping of a layout whose height follows its width; subclasses place the items.
class ItemListLayout : public QLayout
{
public:
    explicit ItemListLayout(QWidget *parent = nullptr);
    ~ItemListLayout() override;

    void addItem(QLayoutItem *item) override;
    int count() const override { return int(m_items.size()); }
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    void setGeometry(const QRect &rect) override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }

protected:
    // Places the items in rect when apply is set; returns the height used either way.
    virtual int doLayout(const QRect &rect, bool apply) const = 0;
    // The items that take part in the layout: hidden widgets are left out.
    QList<QLayoutItem *> visibleItems() const;

    QList<QLayoutItem *> m_items;
};
