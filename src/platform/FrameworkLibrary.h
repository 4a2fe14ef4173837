#pragma once

#include <cstddef>

// The parts of the program that the executable loads only when a run needs them, from the bundle's
// Frameworks folder beside it (Contents/MacOS/Tessaran -> Contents/Frameworks/). Built into the
// executable too, which links no C++ library: plain C calls only.
namespace FrameworkLibrary {

// The library's path into `out`, found from the executable itself, never from the working folder
// or the environment; false when the executable's own path cannot be read or `out` is too small.
bool path(const char *fileName, char *out, std::size_t size);

// The library's entry, loaded with its own copies of everything (nothing of it is seen from here
// but the entry); nullptr after a line on standard error that says why, naming the library as
// `what` ("pencereli program") and, for a missing entry, `whatIn` ("pencereli programda").
void *entry(const char *fileName, const char *entryName, const char *what, const char *whatIn);

} // namespace FrameworkLibrary
