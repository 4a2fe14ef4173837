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

// What the tray shows here: the same drawing in the brand's colours, because no tray on this
// desktop tints a template image, and black vanishes on a dark panel.
QIcon trayIcon();

inline constexpr int size = 18;
inline const char *const accessibilityDescription = "Tessaran";

} // namespace MenuBarIcon
