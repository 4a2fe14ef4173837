#pragma once

// Whether the application opens at login, and the switch for it.
namespace LoginItem {

bool isEnabled();
// True on success; a failure is logged and leaves the state as it was.
bool set(bool enabled);

} // namespace LoginItem
