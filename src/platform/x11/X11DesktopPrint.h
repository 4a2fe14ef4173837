#pragma once

#include <QString>

#include <cstdio>
#include <map>
#include <optional>

// What the prints read of an X11 session's windows, on Qt Core and xcb alone.
namespace X11DesktopPrint {

// "--desktop-print": the desktop as the program sees it, one line per window front to back
// ("<id> <pid> <app> <x>,<y> <w>x<h> <0|1 minimised> <title>") and "etkin: <id>"; 0, or 1 with
// "Gerçek masaüstü açılamadı: <why>" on `errors` when no real desktop can be opened or
// `simulated` ("--desktop sim") says not to.
int print(std::FILE *out, std::FILE *errors, bool simulated);

// The session's applications by process, as the desktop names them; nullopt when no real desktop
// can be opened.
std::optional<std::map<qint32, QString>> applications();

} // namespace X11DesktopPrint
