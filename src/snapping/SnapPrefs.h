#pragma once

#include "platform/SettingKey.h"

// The snapping module's settings, each read and written only through its row.
namespace SnapPrefs {
// Dragging a window to a screen edge snaps it; only a stored Boolean turns it off.
inline const SettingKey<bool> dragToEdge{QStringLiteral("snapDragToEdge"), true, &SettingParse::strictBool};
} // namespace SnapPrefs
