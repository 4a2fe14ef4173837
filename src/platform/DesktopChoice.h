#pragma once

#include <QString>

#include <cstdio>

// Which desktop the program works on, chosen once at start: the X11 session's own when a display
// connection succeeds and its window manager announces itself (EWMH), the simulated one otherwise
// or when "--desktop sim" asks for it. Until a choice is made (tests, tools) the simulated desktop
// stands and nothing is reported.
namespace DesktopChoice {

enum class Kind { notChosen, real, simulated };

struct Result
{
    Kind kind = Kind::notChosen;
    bool forced = false; // "--desktop sim"
    QString reason;      // why the simulation, for the log
};

// Chooses from the launch arguments and the session, installs the real desktop as the shared
// one when it is chosen and writes the choice with its reason to the log. Later calls return the
// first answer.
Result chooseAtStart();
Result current();
// Whether the choice can fall on the session's desktop at all: "--desktop sim" is not given and a
// display is named. Opens nothing, needs no window library.
bool realMayBeChosen();

// Whether the pages should say that windows are simulated: a choice fell back to the simulation
// without being asked to.
bool showsSimulationNotice();
inline const char *const simulationNotice = "Bu oturumda pencere yöneticisi bulunamadı; pencereler simüle ediliyor.";

// "--desktop-print": the desktop as the program sees it, one line per window front to back
// ("<id> <pid> <app> <x>,<y> <w>x<h> <0|1 minimised> <title>") and "etkin: <id>"; 0, or 1 with a
// message on `errors` when no real desktop could be opened.
int print(std::FILE *out = stdout, std::FILE *errors = stderr);

// For tests: forget the choice (the shared desktop is not touched).
void resetForTests();

} // namespace DesktopChoice
