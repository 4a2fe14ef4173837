#include "switcher/AltTabNavigator.h"

#include <algorithm>

qint64 AltTabNavigator::initialIndex(qint64 count, bool reverse)
{
    if (count <= 1)
        return 0;
    return reverse ? count - 1 : 1;
}

void AltTabNavigator::next()
{
    if (count >= 1)
        index = (index + 1) % count;
}

void AltTabNavigator::previous()
{
    if (count >= 1)
        index = (index - 1 + count) % count;
}

void AltTabNavigator::move(AltTabDirection direction)
{
    if (count < 1)
        return;
    const qint64 c = columns < 1 ? 1 : columns;
    const qint64 lastRow = (count - 1) / c;
    switch (direction) {
    case AltTabDirection::left:
        previous();
        break;
    case AltTabDirection::right:
        next();
        break;
    case AltTabDirection::up:
        index = index - c >= 0 ? index - c : std::min(count - 1, lastRow * c + index % c);
        break;
    case AltTabDirection::down:
        if (index + c < count)
            index += c;
        else if (index / c == lastRow)
            index = index % c;
        else
            index = count - 1;
        break;
    }
}

void AltTabNavigator::setCount(qint64 n)
{
    count = n;
    index = n == 0 ? 0 : std::min(n - 1, index);
}
