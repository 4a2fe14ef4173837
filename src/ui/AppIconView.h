#pragma once

#include <QColor>
#include <QPointF>
#include <QWidget>

// The application icon: the mark on its pale rounded plate, `size` points square.
class AppIconView : public QWidget
{
    Q_OBJECT

public:
    explicit AppIconView(int size, QWidget *parent = nullptr);

    // A soft shadow under the plate; the widget keeps `frame` points square (the overview
    // header frames a 46-point icon to 42), the drawing centred in it and free to spill over.
    void setShadow(const QColor &color, qreal radius, QPointF offset);
    void setFrameSize(int frame);
    int iconSize() const { return m_size; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_size;
    QColor m_shadowColor = Qt::transparent;
    qreal m_shadowRadius = 0;
    QPointF m_shadowOffset;
};
