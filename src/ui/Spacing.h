#pragma once

#include <QMargins>

// The gaps every page is laid out with (points; one point is one pixel at scale 1).
namespace Spacing {
inline constexpr int xs = 4;
inline constexpr int s = 8;
inline constexpr int m = 16;
inline constexpr int l = 24;
inline constexpr int xl = 32;
} // namespace Spacing

namespace Layout {
inline constexpr int headerIconSize = 42;
// QMargins takes left, top, right, bottom: leading 32, top 16, trailing 32, bottom 24.
inline const QMargins pageInsets{32, 16, 32, 24};
inline constexpr int contentPadding = 18;
inline constexpr int tileIdealWidth = 170;
} // namespace Layout
