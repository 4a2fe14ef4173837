#pragma once

#include <QImage>

// The icon artwork on a 1024-point canvas: the application icon with its plate 824 points wide
// and a soft shadow below, as the bundle's icon is rendered from it.
namespace TessaranIcon {

inline constexpr int canvas = 1024;
QImage render(int pixels = canvas);

} // namespace TessaranIcon
