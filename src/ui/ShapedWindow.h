#pragma once

#include <QRect>

class QWidget;

// Floating windows with rounded corners (the switcher's panel, the snap preview). A compositing
// manager blends their transparent pixels with what lies below; a plain X server paints them
// black. So without one the window is opaque and its rounded outline is cut out of it (the
// widget's mask, which the X11 platform applies with the Shape extension).
namespace ShapedWindow {

// Whether transparent pixels of a window are blended here. True off X11 (the offscreen platform
// of tests and screenshots), so the look there is the blended one.
bool translucencyBlended();

// Sets `window` translucent or opaque for the display as it is now and returns whether it is
// opaque. A change while the window is hidden recreates its native window, since the server
// chooses a window's pixel format when it is made; a visible window keeps what it has.
bool applyBackground(QWidget *window);

// Cuts the window to `rect` with corners of `radius`, or removes the cut when `on` is false.
void setRoundedMask(QWidget *window, const QRect &rect, double radius, bool on);

} // namespace ShapedWindow
