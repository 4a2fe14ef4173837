#include "app/Accessibility.h"

#include "platform/AccessibilityTrust.h"
#include "platform/SystemSettings.h"

namespace Accessibility {

bool isTrusted()
{
    return AccessibilityTrust::isTrusted();
}

void prompt()
{
    AccessibilityTrust::requestWithPrompt();
}

void openSettings()
{
    SystemSettings::open(settingsURL);
}

} // namespace Accessibility
