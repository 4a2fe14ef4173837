#pragma once

#include <QRectF>
#include <QSizeF>
#include <QStringList>
#include <optional>

// The launch flags that shape a window, read the same way for the main window and the
// file-manager windows: "--appearance" name and "--size" width height.
namespace WindowFlags {

// "--appearance dark" gives the dark look, any other name the light one; none leaves it alone.
void applyAppearance();

// "--size": the two numbers after the first "--size", each read whole as a number.
std::optional<QSizeF> requestedSize(const QStringList &arguments);
// The frame for a requested size: raised to the minimums, the same left and top edges.
QRectF sizedFrame(const QRectF &frame, const QSizeF &requested, const QSizeF &minimum);

} // namespace WindowFlags
