#pragma once

#include <QAbstractButton>

// The platform's toggle in its switch style (the module switch of page headers and tiles), with
// an optional label before it. Distinct from the kit's Switch: larger, system accent, a button.
class SwitchToggle : public QAbstractButton
{
    Q_OBJECT

public:
    enum class ControlSize
    {
        regular,
        small
    };

    explicit SwitchToggle(const QString &label = {}, ControlSize size = ControlSize::regular,
                          QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    bool hitButton(const QPoint &pos) const override;
    void changeEvent(QEvent *event) override;

private:
    QRectF trackRect() const;

    ControlSize m_size;
};
