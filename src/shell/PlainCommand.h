#pragma once

// What the executable's own transfers (PlainMove, PlainCopy) share: the guard on the command
// line, the paths as the job takes them, the signals that stop them, and the summary line. Plain
// C calls only: the executable links no C++ library.
namespace PlainCommand {

// What the executable did before the job takes over the rest.
struct HandOff
{
    int firstLeft = 0; // argv index of the first source not done; 0 when none was
    long long items = 0;
    long long bytes = 0;
    double seconds = 0; // spent here; the job adds it to its own
};

// "--files-transfer KIND DESTINATION SOURCE..." with nothing Qt's start-up could read as its own
// option, or as a host name in a file address.
bool isPlainTransfer(int argc, char **argv, const char *kind);

double now();

// The argument as the job takes it: made absolute from the working folder, then without empty,
// "." and ".." parts (lexically, each name's bytes kept). Malloc'd; nullptr when out of memory.
char *cleanPath(const char *argument);
// "folder/name", malloc'd; nullptr when out of memory.
char *childPath(const char *folder, const char *name);
bool sameOrInside(const char *path, const char *ancestor);
// For qsort of char *: bytewise, with "/" below every other byte, so that a path's descendants
// come right after it.
int pathOrder(const void *a, const void *b);

// SIGTERM, SIGINT and SIGHUP only set the flag that stopped() reads ("İptal", as in the job);
// releaseSignals() gives them back before the job takes them.
void catchSignals();
void releaseSignals();
bool stopped();

// The job's summary line, in the locale it prints with; the exit status that goes with it.
int printSummary(const char *kind, long long items, long long totalItems, long long bytes, long long totalBytes, double seconds);

} // namespace PlainCommand
