#pragma once

// Turns SIGTERM, SIGINT and SIGHUP into a normal quit of the Qt event loop, so the program
// releases what it holds (hot keys, sockets, taps) as on any other quit.
namespace QuitSignals {

void install();
// Also wakes this eventfd at each of those signals, from the handler itself, so that a thread
// can let go of what it holds even while the event loop hangs. At most four.
void alsoWake(int eventFd);

} // namespace QuitSignals
