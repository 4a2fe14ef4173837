#include "taskmanager/DevKind.h"

#include <QColor>

QColor DevKinds::color(DevKind kind)
{
    const auto [r, g, b] = rgb(kind);
    return QColor::fromRgbF(float(r), float(g), float(b), 1.0f);
}
