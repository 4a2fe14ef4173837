#pragma once

#include <functional>

// Whether the system trusts this program for Accessibility. This machine has no such
// permission, so it is simulated: trusted unless a test or the simulated world says otherwise.
namespace AccessibilityTrust {

bool isTrusted();
// Asks the system to show its prompt; the simulation records the request.
bool requestWithPrompt();
int promptCount();

void setTrusted(bool trusted);
void reset();

} // namespace AccessibilityTrust
