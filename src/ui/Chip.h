#pragma once

#include <QColor>
#include <QWidget>

// A short coloured label on a tinted capsule. The chip look ("Yakında", "Verildi") may be led by
// a symbol; the pill look is smaller and bolder, for a tag beside a title ("Yeni", "Beta").
class Chip : public QWidget
{
    Q_OBJECT

public:
    enum class Look
    {
        chip,
        pill,
    };

    Chip(const QString &text, const QColor &color, const QString &symbol = {}, QWidget *parent = nullptr);
    // The pill look (no symbol).
    static Chip *pill(const QString &text, const QColor &color, QWidget *parent = nullptr);

    Look look() const { return m_look; }
    QString text() const { return m_text; }
    void setText(const QString &text);
    QString symbol() const { return m_symbol; }
    QColor color() const { return m_color; }
    void setColor(const QColor &color);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Chip(Look look, const QString &text, const QColor &color, const QString &symbol, QWidget *parent);

    Look m_look;
    QString m_text;
    QColor m_color;
    QString m_symbol;
};
