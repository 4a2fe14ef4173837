#pragma once

#include "switcher/AltTabKeyMachine.h"

// The selected card in a grid of `columns` cards per row, counted row by row.
struct AltTabNavigator
{
    qint64 count = 0;
    qint64 columns = 1;
    qint64 index = 0;

    static qint64 initialIndex(qint64 count, bool reverse);
    void next();
    void previous();
    void move(AltTabDirection direction);
    void setCount(qint64 n);

    friend bool operator==(const AltTabNavigator &, const AltTabNavigator &) = default;
};
