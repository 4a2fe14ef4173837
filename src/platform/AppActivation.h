#pragma once

#include <functional>

// Whether the application shows itself as a regular application (while a main or file-manager
// window is open) or only in the menu bar. Linux desktops have no Dock to leave, so the policy
// is kept here for the code that decides it and for tests; nothing else changes on screen.
namespace AppActivation {

enum class Policy
{
    regular,
    accessory
};

Policy current();
void set(Policy policy);

// Whether a visible main window exists; installed by the widget layer (false until then).
bool mainWindowVisible();
void setMainWindowVisibleQuery(std::function<bool()> query);

} // namespace AppActivation
