// The program's executable. It links neither Qt nor the C++ library, whose loading alone costs a
// short command several times its work: a move on one volume from the command line is done here
// (PlainMove), and so is a copy of plain files (PlainCopy); every other run goes to the core
// program, a library on Qt Core that runs the prints needing neither display nor widgets and loads
// the windowed program for the rest.
#include "platform/FrameworkLibrary.h"
#include "shell/PlainCopy.h"
#include "shell/PlainMove.h"

int main(int argc, char **argv)
{
    PlainCommand::HandOff handOff;
    int status = PlainMove::run(argc, argv, handOff);
    if (status < 0 && handOff.items == 0)
        status = PlainCopy::run(argc, argv, handOff);
    if (status >= 0)
        return status;
    if (handOff.items > 0) {
        // The job takes the sources not done yet, after the flag, the kind and the destination.
        int at = 4;
        for (int i = handOff.firstLeft; i < argc; ++i)
            argv[at++] = argv[i];
        argv[at] = nullptr;
        argc = at;
    }
    using Entry = int (*)(int, char **, const PlainCommand::HandOff *);
    const auto entry = reinterpret_cast<Entry>(FrameworkLibrary::entry(
        "libTessaranCore.so", "tessaran_core_main", "çekirdek program", "çekirdek programda"));
    return entry ? entry(argc, argv, &handOff) : 1;
}
