#pragma once

#include <QColor>

// The platform's named colours, in their light and dark variants; each call answers for the
// current appearance.
namespace SystemColor {

QColor red();
QColor orange();
QColor yellow();
QColor green();
QColor mint();
QColor teal();
QColor cyan();
QColor blue();
QColor indigo();
QColor purple();
QColor pink();
QColor gray();

QColor primary(); // SwiftUI's primary: opaque black or white, used with an opacity
QColor label();   // primary text
QColor secondaryLabel();
QColor tertiaryLabel();
QColor separator();
QColor controlBackground();
QColor windowBackground();
QColor secondaryBackground(); // the secondary level of the window background (panels, tiles)
QColor sidebarMaterial();
QColor accent(); // the platform accent (blue)

// The kit's own accent of switches, meters and badges: sRGB 0.0, 0.47, 0.84.
QColor kitAccent();

// `c` with its alpha multiplied by `opacity`.
QColor withOpacity(QColor c, qreal opacity);

} // namespace SystemColor
