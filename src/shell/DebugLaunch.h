#pragma once

#include "ui/WindowFlags.h"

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
void fitMainWindow();

// The first window whose identifier (object name) begins with "main", visible or not.
QWidget *mainWindow();

// The window flags that file-manager windows share with the main window.
using WindowFlags::applyAppearance;
using WindowFlags::requestedSize;
using WindowFlags::sizedFrame;

} // namespace DebugLaunch
