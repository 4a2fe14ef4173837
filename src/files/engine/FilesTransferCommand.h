#pragma once

#include <optional>

// "Tessaran [--files-throttle] [--files-conflict ANSWER] --files-transfer copy|move
// DESTINATION SOURCE...": one transfer job without windows; prints its error lines and a summary.
// ANSWER is one of the conflict answers' words (FilesFlags::conflict).
namespace FilesTransferCommand {
// Items (and their bytes) that the executable moved or copied itself before handing over the
// rest, and the time it took: the summary counts them as the job's own.
struct Before
{
    long long items = 0;
    long long bytes = 0;
    double seconds = 0;
};
// nullopt when the arguments ask for no transfer; else the process's exit code (0 done, 1 errors
// or cancelled, 2 bad arguments).
std::optional<int> runIfRequested(int argc, char **argv, Before before = {});
} // namespace FilesTransferCommand
