#pragma once

// Launch hook of the window switcher's scripted demo flags.
namespace AltTabDebug {

void runIfRequested();

} // namespace AltTabDebug
