#pragma once

#include <QWidget>
#include <functional>

class KitLabel;
class QSlider;

// A continuous slider over a range of doubles, 180 points wide, with its value's label beside it.
class SpeedSlider : public QWidget
{
    Q_OBJECT

public:
    // `label` turns a value into the text shown at the trailing side.
    SpeedSlider(double minimum, double maximum, std::function<QString(double)> label, QWidget *parent = nullptr);

    double value() const { return m_value; }
    // Shows a value without reporting it.
    void setValue(double value);
    QString labelText() const;
    QSlider *slider() const { return m_slider; }

Q_SIGNALS:
    // Every value while dragging.
    void valueChanged(double value);

private:
    static constexpr int steps = 1000;

    double m_minimum;
    double m_maximum;
    double m_value;
    std::function<QString(double)> m_label;
    QSlider *m_slider;
    KitLabel *m_text;
};
