#pragma once

#include "ui/Card.h"

class KitLabel;
class MeterBar;

// A card with a caption, a large value and a bar of the share (CPU, memory).
class Meter : public Card
{
    Q_OBJECT

public:
    Meter(const QString &title, const QString &value, double fraction, const QString &symbol,
          QWidget *parent = nullptr);

    void setValue(const QString &value, double fraction);
    // The width of the filled bar for a fraction at a full width (at least 6 points).
    static double barWidth(double fraction, double fullWidth);

private:
    KitLabel *m_value;
    MeterBar *m_bar;
};

// The bar of a Meter: a grey track and the filled share in an accent gradient.
class MeterBar : public QWidget
{
    Q_OBJECT

public:
    explicit MeterBar(QWidget *parent = nullptr);
    void setFraction(double fraction);
    double fraction() const { return m_fraction; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double m_fraction = 0;
};
