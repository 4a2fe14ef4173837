#pragma once

#include <QString>

// Texts of window snapping that more than one place shows.
namespace SnapTexts {

// The drag-to-edge setting: its row on the page, and the window managers' warnings that name it.
inline QString dragToEdge()
{
    return QStringLiteral("Kenara sürükleyince yasla");
}

} // namespace SnapTexts
