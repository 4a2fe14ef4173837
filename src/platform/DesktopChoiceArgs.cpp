#include "platform/DesktopChoice.h"

#include "platform/LaunchArgs.h"

// Apart from the choice itself, which opens the session's desktop: a launcher asks this before
// any window library is loaded.
namespace DesktopChoice {

bool realMayBeChosen()
{
    return LaunchArgs::value(QStringLiteral("--desktop")) != QLatin1String("sim") &&
           !qEnvironmentVariableIsEmpty("DISPLAY");
}

} // namespace DesktopChoice
