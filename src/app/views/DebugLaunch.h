#pragma once

#include <QRectF>
#include <QSizeF>
#include <QStringList>
#include <optional>

class QWidget;

// The debugging launch flags of the application shell: "--assume-visible", "--preview-content",
// "--size" width height and "--appearance" name, and keeping the main window on its screen.
namespace DebugLaunch {

// Read once from the launch arguments, then fixed.
bool assumeVisible();
bool previewContent();
// Forgets the values read (tests pose as different launches).
void reset();

// Called by the main window each time its content is shown: queues the fit, applies the
// appearance, and queues the "--size" resize.
void applyWindowFlags();
void applyAppearance();
void fitMainWindow();

// The first window whose identifier (object name) begins with "main", visible or not.
QWidget *mainWindow();

// "--size": the two numbers after the first "--size", each read whole as a number.
std::optional<QSizeF> requestedSize(const QStringList &arguments);
// The frame for a requested size: raised to the minimums, the same left and top edges.
QRectF sizedFrame(const QRectF &frame, const QSizeF &requested, const QSizeF &minimum);

} // namespace DebugLaunch
