#pragma once

#include "switcher/AltTabEntry.h"

class Desktop;

// Every window the user could switch to: the window list joined with each regular application's
// standard windows. Keeps nothing between calls.
namespace AltTabWindowList {

// Every application request made here waits at most this long for an answer.
constexpr float axTimeout = 0.25f;

QList<AltTabEntry> entries(bool useAX, bool allSpaces, Desktop &desktop);

std::optional<qint64> mouseScreenIndex(const Desktop &desktop);
// The screen that shows a rectangle in window-server coordinates (by its centre).
std::optional<qint64> displayIndex(const QRectF &frame, const Desktop &desktop);

} // namespace AltTabWindowList

// What the switcher does to a chosen window.
namespace AltTabActions {

void raise(const AltTabEntry &entry, Desktop &desktop);
// Presses the close button; true when the press went through.
bool close(const AltTabEntry &entry, Desktop &desktop);
void quit(qint32 pid, Desktop &desktop);

} // namespace AltTabActions
