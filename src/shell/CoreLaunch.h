#pragma once

#include <functional>
#include <vector>

// The part of the launch that needs neither display nor widgets: the steps of the launch sequence
// with their print tests, and the prints that run on Qt Core alone. The launcher runs these without loading the window libraries; the windowed
// program runs the same code and adds the hooks of the other steps.
namespace CoreLaunch {

struct Step
{
    const char *name;
    std::function<void()> run;
    // For a flag that prints or tests and then ends the process: whether the command line asks
    // for it in a form its hook acts on. Empty for every other step.
    std::function<bool()> printsAndExits = {};
    // The print needs no display, no widgets and no application state: it can run on a core
    // application, which costs little more than loading the program.
    bool coreOnly = false;
    // The hook does its whole work on the calling thread and ends the process: it needs no
    // application object and no event loop.
    bool runsToItsEnd = false;
};

// The launch sequence in its order. Only the core-only prints come with their hooks.
std::vector<Step> steps();

// A print run asks for at least one of the steps' print or test flags: the main window, the tray
// and the services are not started, and only the print steps run.
bool isPrintRun(const std::vector<Step> &steps);
// A print run whose every asked print is core-only.
bool isCorePrintRun(const std::vector<Step> &steps);

// The steps with a hook, in order; in a print run only the print steps.
void runSequence(const std::vector<Step> &steps);

// A core print run of `steps` on the core application that `argc`/`argv` make, or with none when every
// asked print runs to its end on its own; the exit status.
int runCorePrint(int argc, char **argv, const std::vector<Step> &steps);

} // namespace CoreLaunch
