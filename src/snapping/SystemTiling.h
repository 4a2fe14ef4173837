#pragma once

#include "platform/KnownWindowManager.h"

#include <functional>
#include <optional>

// On this desktop the competitor of our drag to edge is the window manager itself: what it does
// when a window is held at a screen edge, where its settings can be read. Nothing is reported
// for a window manager whose behaviour cannot be read, nor for one that does nothing there.
namespace SystemTiling {

// The window manager's own edge behaviour, its explanation ending with the other way out:
// switching off our own drag to the edge.
using Competitor = KnownWindowManager::EdgeTiling;

// Read afresh from the running window manager and its files.
std::optional<Competitor> competitor();
std::optional<Competitor> competitor(const KnownWindowManager::Places &places);
// Tests put their own answer in place of the display's; nullptr restores.
void setForTests(std::function<std::optional<Competitor>()> answer);

} // namespace SystemTiling
