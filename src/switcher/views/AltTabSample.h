#pragma once

#include "switcher/AltTabOptions.h"

#include <QWidget>

// How the switcher's cards look with the given options: three sample windows on a faint ground,
// as many of them as fit the width.
class AltTabSample : public QWidget
{
    Q_OBJECT

public:
    explicit AltTabSample(const AltTabOptions &options, QWidget *parent = nullptr);

    void setOptions(const AltTabOptions &options);
    // How many cards the current width holds (3, 2 or 1).
    int visibleCards() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double candidateWidth(int cards) const;

    AltTabOptions m_options;
};
