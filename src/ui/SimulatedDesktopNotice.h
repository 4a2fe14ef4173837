#pragma once

#include <QWidget>

// One line that says the session has no usable window manager, so the windows the page acts on
// are simulated. Shown only when the start fell back to the simulation without being asked to.
class SimulatedDesktopNotice : public QWidget
{
    Q_OBJECT

public:
    explicit SimulatedDesktopNotice(QWidget *parent = nullptr);
};
