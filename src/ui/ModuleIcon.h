#pragma once

#include <QColor>
#include <QWidget>

// A module's symbol in white on a rounded square filled with a gradient of its colour.
class ModuleIcon : public QWidget
{
    Q_OBJECT

public:
    ModuleIcon(const QString &symbol, const QColor &color, int size = 22, QWidget *parent = nullptr);

    void setColor(const QColor &color);
    QColor color() const { return m_color; }
    QString symbol() const { return m_symbol; }
    void setOpacity(qreal opacity);
    qreal opacity() const { return m_opacity; }
    // A soft coloured shadow under the square (the module page header uses one).
    void setShadow(const QColor &color, qreal radius, QPointF offset);

    // Room kept around the square for the shadow (0 without one).
    int shadowMargin() const { return m_margin; }
    int iconSize() const { return m_size; }

    QSize sizeHint() const override { return {m_size + 2 * m_margin, m_size + 2 * m_margin}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_symbol;
    QColor m_color;
    int m_size;
    qreal m_opacity = 1.0;
    QColor m_shadowColor = Qt::transparent;
    qreal m_shadowRadius = 0;
    QPointF m_shadowOffset;
    int m_margin = 0;
};
