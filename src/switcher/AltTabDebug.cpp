#include "switcher/AltTabDebug.h"

namespace AltTabDebug {

void runIfRequested()
{
    // No demo until the switcher exists.
}

} // namespace AltTabDebug
