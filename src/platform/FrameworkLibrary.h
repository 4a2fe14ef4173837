#pragma once

#include <string>

// The parts of the program that the executable loads only when a run needs them, from the bundle's
// Frameworks folder beside it (Contents/MacOS/Tessaran -> Contents/Frameworks/).
namespace FrameworkLibrary {

// The library's path, found from the executable itself, never from the working folder or the
// environment; empty when the executable's own path cannot be read.
std::string path(const char *fileName);

// The library's entry, loaded with its own copies of everything (nothing of it is seen from here
// but the entry); nullptr after a line on standard error that says why, naming the library as
// `what` ("pencereli program") and, for a missing entry, `whatIn` ("pencereli programda").
void *entry(const char *fileName, const char *entryName, const char *what, const char *whatIn);

} // namespace FrameworkLibrary
