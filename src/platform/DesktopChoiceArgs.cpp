#include "platform/DesktopChoice.h"

#include "platform/LaunchArgs.h"
#include "platform/PlatformFlags.h"

// Apart from the choice itself, which opens the session's desktop: a launcher asks this before
// any window library is loaded.
namespace DesktopChoice {

bool realMayBeChosen()
{
    return LaunchArgs::value(PlatformFlags::desktop) != QLatin1String("sim") &&
           !qEnvironmentVariableIsEmpty("DISPLAY");
}

} // namespace DesktopChoice
