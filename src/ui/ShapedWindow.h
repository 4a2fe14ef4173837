#pragma once

#include <QRect>

#include <functional>

class QObject;
class QWidget;
class Compositor;

// Floating windows with rounded corners (the switcher's panel, the snap preview). A compositing
// manager blends their transparent pixels with what lies below; a plain X server paints them
// black. So without one the window is opaque and its rounded outline is cut out of it (the
// widget's mask, which the X11 platform applies with the Shape extension).
namespace ShapedWindow {

// Whether transparent pixels of a window are blended here. True off X11 (the offscreen platform
// of tests and screenshots), so the look there is the blended one. `compositor` follows the
// compositing manager; without one the display is asked afresh.
bool translucencyBlended(Compositor *compositor);

// Runs `changed` each time a compositing manager comes or goes while `context` lives (never off
// X11). A window's pixel format is chosen when it is made, so a window made for the other state
// is made anew: a window of depth 24 shows no alpha, and one whose backing store was made for
// the other depth shows nothing at all.
void onCompositorChange(Compositor *compositor, QObject *context, std::function<void()> changed);

// Sets `window` translucent or opaque for the display as it is now and returns whether it is
// opaque. A change while the window is hidden recreates its native window, since the server
// chooses a window's pixel format when it is made; a visible window keeps what it has.
bool applyBackground(QWidget *window, Compositor *compositor);

// Asks the compositing manager to blur what lies behind `rect` (corners of `radius`) of a shown
// translucent window, or takes the ask back when `on` is false. Nothing off X11 or without a
// compositor watch.
void setBlurBehind(Compositor *compositor, QWidget *window, const QRect &rect, double radius, bool on);

// Cuts the window to `rect` with corners of `radius`, or removes the cut when `on` is false.
void setRoundedMask(QWidget *window, const QRect &rect, double radius, bool on);

} // namespace ShapedWindow
