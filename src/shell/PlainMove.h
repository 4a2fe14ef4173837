#pragma once

// "--files-transfer move DESTINATION SOURCE..." whose every source is one rename on the
// destination's volume, under a name not taken there: done by the executable itself before it
// loads Qt, printing what the transfer job prints for it. Every other move, and whatever is left
// of this one when a rename fails, is the job's. Plain C calls only: the executable links no C++
// library.
namespace PlainMove {

// What was moved here before the job takes over the rest.
struct HandOff
{
    int firstLeft = 0; // argv index of the first source not moved; 0 when none was
    long long moved = 0;
    double seconds = 0; // spent here; the job adds it to its own
};

// The exit status when the whole command was done here; -1 when the transfer job is to run, on
// the sources from handOff.firstLeft on (on the command line as given when that is 0).
int run(int argc, char **argv, HandOff &handOff);

} // namespace PlainMove
