#pragma once

#include <QIcon>
#include <QImage>

// The 18 × 18 template image of the menu-bar extra: the mark in black on transparent, which the
// tray tints for light and dark bars.
namespace MenuBarIcon {

// Drawn once per device pixel ratio.
QImage image(qreal devicePixelRatio = 1.0);
// The tray icon (1× and 2×), marked as a mask so the platform may tint it.
QIcon icon();

inline constexpr int size = 18;
inline const char *const accessibilityDescription = "Tessaran";

} // namespace MenuBarIcon
