#pragma once

#include "shell/PlainCommand.h"

// "--files-transfer copy DESTINATION SOURCE..." of plain files into an existing folder, each under
// its own name not taken there: copied by the executable itself before it loads Qt, with the
// job's copy of one file (CopyCore) and the job's summary line. Folders, links, a taken name or a
// name given twice are the job's from the start; an item that fails here is the job's with
// everything after it, so that its error and its question are the job's own.
namespace PlainCopy {

// The exit status when the whole command was done here; -1 when the transfer job is to run, on
// the sources from handOff.firstLeft on (on the command line as given when that is 0).
int run(int argc, char **argv, PlainCommand::HandOff &handOff);

} // namespace PlainCopy
