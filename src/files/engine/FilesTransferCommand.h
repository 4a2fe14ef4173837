#pragma once

#include <optional>

// "Tessaran [--files-throttle] [--files-conflict replace|skip|keepBoth] --files-transfer copy|move
// DESTINATION SOURCE...": one transfer job without windows; prints its error lines and a summary.
namespace FilesTransferCommand {
// nullopt when the arguments ask for no transfer; else the process's exit code (0 done, 1 errors
// or cancelled, 2 bad arguments).
std::optional<int> runIfRequested(int argc, char **argv);
} // namespace FilesTransferCommand
