#pragma once

#include "platform/LaunchFlag.h"

#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

class PermissionHealth;
class ProgramsStore;
class StartupStore;

// The part of the launch that needs neither display nor widgets: the reading of the command line
// against the flag table, and the prints that run on Qt Core alone. The launcher runs these
// without loading the window libraries; the windowed program runs the whole launch sequence.
namespace CoreLaunch {

struct Step
{
    // The flags whose work this step does; none for a step of every launch (the services, the
    // agent migration). In a print run only the steps of flags that print and end run.
    std::vector<const LaunchFlag *> flags;
    std::function<void()> run;
    // The hook does its whole work on the calling thread and ends the process: it needs no
    // application object and no event loop.
    bool runsToItsEnd = false;
};

// "--help", "--version", and a command line with a flag that is not in the table or lacks its
// values: prints the usage, the version or one line on standard error, and gives the exit
// status. Nothing for a command line that starts the program.
std::optional<int> answerCommandLine(const QStringList &arguments);

// The flags that print and end which the command line carries with their values.
std::vector<const LaunchFlag *> askedPrints();
// A print run asks for at least one of them: the main window, the tray and the services are not
// started, and only the steps of those flags run.
bool isPrintRun();
// A print run whose every asked print runs on Qt Core alone.
bool isCorePrintRun();

// What differs between the two programs' steps: the stores a print reads (each program builds its
// own) and the steps only one of them has. A step whose hook is empty is left out.
struct Places
{
    std::function<void()> desktopPrint;
    std::function<void()> taskPrint;
    std::function<void()> envMigration;
    std::function<PermissionHealth &()> health;
    std::function<void()> filesOpen;
    std::function<void()> filesSelfTest;
    std::function<void()> filesKeyTest;
    std::function<void()> altTabDemo;
    std::function<ProgramsStore &()> programsStore;
    std::function<StartupStore &()> startupStore;
    // The preferences were migrated first (the windowed program does, the core prints do not).
    bool preferencesReady = false;
};

// Every step of the launch, in its one order, with what `places` gives.
std::vector<Step> steps(const Places &places);

// The steps of the prints that run on Qt Core alone.
std::vector<Step> coreSteps();

// The steps with a hook, in order; in a print run only the print steps.
void runSequence(const std::vector<Step> &steps);

// A core print run of `steps` on the core application that `argc`/`argv` make, or with none when every
// asked print runs to its end on its own; the exit status.
int runCorePrint(int argc, char **argv, const std::vector<Step> &steps);

} // namespace CoreLaunch
