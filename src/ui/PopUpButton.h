#pragma once

#include <QComboBox>

// The kit's pop-up button: the standard button's rounded frame and font with an up-and-down
// chevron at its trailing end, and its list in the page's colours, alike in light and dark.
class PopUpButton : public QComboBox
{
    Q_OBJECT

public:
    explicit PopUpButton(QWidget *parent = nullptr);

    // Room the chevron takes at the trailing end, inside the frame.
    static constexpr int chevronRoom = 22;

protected:
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void restyle();
};
