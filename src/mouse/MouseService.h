#pragma once

#include <QObject>

// Mouse and trackpad settings: scrolling, side buttons and pointer speed per device.
class MouseService : public QObject
{
    Q_OBJECT

public:
    explicit MouseService(QObject *parent = nullptr);

    // Module "mouse" on or off.
    void setWanted(bool wanted);
};
