// The core program, loaded by the executable for every run it does not finish itself: the prints
// that need neither display nor widgets run here on Qt Core alone; every other run goes to the
// windowed program, a library loaded only then, so a print does not pay for loading the window
// libraries.
#include "files/engine/FilesTransferCommand.h"
#include "platform/FrameworkLibrary.h"
#include "platform/LaunchArgs.h"
#include "shell/CoreLaunch.h"
#include "shell/PlainCommand.h"

#include <QStringList>

namespace {

int runWindowed(int argc, char **argv)
{
    using Entry = int (*)(int, char **);
    const auto entry = reinterpret_cast<Entry>(FrameworkLibrary::entry(
        "libTessaranWindows.so", "tessaran_windowed_main", "pencereli program", "pencereli programda"));
    return entry ? entry(argc, argv) : 1;
}

} // namespace

extern "C" int tessaran_core_main(int argc, char **argv, const PlainCommand::HandOff *handOff)
{
    QStringList given;
    for (int i = 0; i < argc; ++i)
        given << QString::fromLocal8Bit(argv[i]);
    LaunchArgs::set(given);
    // Usage, version and a wrong command line are answered here: no window, no display needed.
    if (const std::optional<int> status = CoreLaunch::answerCommandLine(given))
        return *status;
    // A transfer from the command line runs the file manager's job engine here, without windows;
    // it counts what the executable moved or copied before it.
    FilesTransferCommand::Before before;
    if (handOff) {
        before.items = handOff->items;
        before.bytes = handOff->bytes;
        before.seconds = handOff->seconds;
    }
    if (const std::optional<int> status = FilesTransferCommand::runIfRequested(argc, argv, before))
        return *status;
    if (CoreLaunch::isCorePrintRun())
        return CoreLaunch::runCorePrint(argc, argv, CoreLaunch::coreSteps());
    return runWindowed(argc, argv);
}
