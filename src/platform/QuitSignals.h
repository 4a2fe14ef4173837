#pragma once

// Turns SIGTERM, SIGINT and SIGHUP into a normal quit of the Qt event loop, so the program
// releases what it holds (hot keys, sockets, taps) as on any other quit.
namespace QuitSignals {

void install();

} // namespace QuitSignals
