#pragma once

#include <QColor>
#include <QWidget>

// A small coloured capsule with a text ("Yeni", "Beta").
class Pill : public QWidget
{
    Q_OBJECT

public:
    Pill(const QString &text, const QColor &color, QWidget *parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString &text);
    QColor color() const { return m_color; }
    void setColor(const QColor &color);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
    QColor m_color;
};
