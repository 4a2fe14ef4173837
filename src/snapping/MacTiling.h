#pragma once

#include <QString>
#include <QVariant>
#include <optional>

// Whether the system's own tiling of windows dragged to a screen edge is on, which competes with
// our drag to edge.
namespace MacTiling {

inline const QString domain = QStringLiteral("com.apple.WindowManager");
inline const QString key = QStringLiteral("EnableTilingByEdgeDrag");

// Read afresh from the window manager's preferences and the system version.
bool isOn();
// Before version 15 there is no such tiling; unset means on; otherwise the value read leniently.
bool isOn(const std::optional<QVariant> &value, int osMajor);

} // namespace MacTiling
