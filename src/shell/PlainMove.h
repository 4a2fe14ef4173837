#pragma once

#include "shell/PlainCommand.h"

// "--files-transfer move DESTINATION SOURCE..." whose every source is one rename on the
// destination's volume, under a name not taken there: done by the executable itself before it
// loads Qt, printing what the transfer job prints for it. Every other move, and whatever is left
// of this one when a rename fails, is the job's. Plain C calls only: the executable links no C++
// library.
namespace PlainMove {

// The exit status when the whole command was done here; -1 when the transfer job is to run, on
// the sources from handOff.firstLeft on (on the command line as given when that is 0).
int run(int argc, char **argv, PlainCommand::HandOff &handOff);

} // namespace PlainMove
