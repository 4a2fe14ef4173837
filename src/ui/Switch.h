#pragma once

#include <QWidget>

class QVariantAnimation;

// The kit's compact on/off switch: a 34 × 19 capsule in the kit accent with a white knob.
// A tap inverts it and emits toggled(); while not `enabled` it ignores taps, is drawn at 45 %
// and says why in its tooltip.
class Switch : public QWidget
{
    Q_OBJECT

public:
    explicit Switch(bool isOn = false, bool enabled = true, QWidget *parent = nullptr);

    bool isOn() const { return m_on; }
    void setOn(bool on); // from the model: no signal, no animation
    bool isSwitchEnabled() const { return m_enabled; }
    void setSwitchEnabled(bool enabled);

    QSize sizeHint() const override { return {34, 19}; }

Q_SIGNALS:
    void toggled(bool on);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void tap();
    void refreshToolTip();

    bool m_on = false;
    bool m_enabled = true;
    bool m_pressed = false;
    qreal m_knob = 0; // 0 leading, 1 trailing
    QVariantAnimation *m_animation = nullptr;
};
