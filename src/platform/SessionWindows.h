#pragma once

#include <QString>

#include <cstdio>
#include <map>

// The X11 session's windows for the prints the executable runs itself, read by the bundle's
// libTessaranX11.so: loaded only by these prints, so that no other run loads xcb.
namespace SessionWindows {

// "--desktop-print" (see DesktopChoice::print): 0, or 1 with a line on `errors`.
int print(std::FILE *out = stdout, std::FILE *errors = stderr);
// The session's applications by process, as the desktop names them; none when no real desktop can
// be opened or the simulated one is asked for.
std::map<qint32, QString> applications();

} // namespace SessionWindows
