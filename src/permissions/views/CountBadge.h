#pragma once

#include <QWidget>

// A count on a faint capsule; at half strength when it is zero.
class CountBadge : public QWidget
{
    Q_OBJECT

public:
    explicit CountBadge(int n, QWidget *parent = nullptr);

    int n() const { return m_n; }
    qreal opacity() const { return m_n == 0 ? 0.5 : 1.0; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    QFont badgeFont() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_n;
};
