#pragma once

#include <functional>

// Whether the system trusts this program for Accessibility. This machine has no such
// permission, so it is simulated: trusted unless a test or the simulated world says otherwise.
namespace AccessibilityTrust {

bool isTrusted();
// Whether the system has an Accessibility permission to ask for at all. X11 has none: any client
// of the display may move windows and send keys, so pages claim no permission, granted or not.
// The simulated world can say it does.
bool permissionExists();
void setPermissionExists(bool exists);
// Asks the system to show its prompt; the simulation records the request.
bool requestWithPrompt();
int promptCount();

void setTrusted(bool trusted);
void reset();

} // namespace AccessibilityTrust
