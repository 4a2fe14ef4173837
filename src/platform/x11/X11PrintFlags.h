#pragma once

// The last argument of the X11 library's desktop print, from the executable and the core program.
namespace X11PrintFlags {

constexpr int simulated = 1; // the simulated desktop was asked for: no real one is opened
// The caller never took the user's locale (the executable, before any library): titles in an older
// client's encoding are converted in it, taken only when the first such title is converted.
constexpr int localeNotTaken = 2;

} // namespace X11PrintFlags
