#pragma once

// Turns SIGTERM, SIGINT and SIGHUP into a normal quit of the Qt event loop, so the program
// releases what it holds (hot keys, sockets, taps) as on any other quit. A main thread too busy
// to quit does not keep the process alive: a few seconds after the signal (or at once, at a
// second one) the process ends by that signal as if it had no handler.
namespace QuitSignals {

void install();
// Also wakes this eventfd at each of those signals, from the handler itself, so that a thread
// can let go of what it holds even while the event loop hangs. At most four.
void alsoWake(int eventFd);

// How long a quit may take before the process is ended; tests shorten it.
void setGraceMilliseconds(int milliseconds);
// Tests only: runs inside the handler of the first signal, in the thread it interrupted, before the
// quit is asked for (async-signal-safe calls only). A test holds that thread there.
void setFirstSignalHookForTests(void (*hook)());

} // namespace QuitSignals
