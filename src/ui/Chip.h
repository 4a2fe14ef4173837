#pragma once

#include <QColor>
#include <QWidget>

// A short coloured label on a tinted capsule, optionally led by a symbol ("Yakında", "Verildi").
class Chip : public QWidget
{
    Q_OBJECT

public:
    Chip(const QString &text, const QColor &color, const QString &symbol = {}, QWidget *parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString &text);
    QString symbol() const { return m_symbol; }
    QColor color() const { return m_color; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
    QColor m_color;
    QString m_symbol;
};
