// The program's executable. It links neither Qt nor the C++ library, whose loading alone costs a
// short command several times its work: a move on one volume from the command line is done here
// (PlainMove), and so is a copy of plain files (PlainCopy); every other run goes to the core
// program, a library on Qt Core that runs the prints needing neither display nor widgets and loads
// the windowed program for the rest; a start without arguments loads the windowed program itself.
// "--help" and "--version" alone are answered here too, with the text the build wrote from the flag
// table (UsageText.h), and "--desktop-print" alone goes straight to the X11 library.
#include "UsageText.h"
#include "platform/FrameworkLibrary.h"
#include "platform/x11/X11PrintFlags.h"
#include "shell/PlainCopy.h"
#include "shell/PlainMove.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {

// The whole text on standard output; 0, or 1 when it could not be written.
int answer(const char *text)
{
    size_t left = std::strlen(text);
    while (left > 0) {
        const ssize_t n = ::write(1, text, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return 1;
        text += n;
        left -= size_t(n);
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0))
        return answer(usageText);
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0)
        return answer(versionText);
    // The session's windows alone need only the X11 library: the core program would load and set
    // up Qt Core's side of the run around the same call.
    if (argc == 2 && std::strcmp(argv[1], "--desktop-print") == 0) {
        using Print = int (*)(std::FILE *, std::FILE *, int);
        const auto print = reinterpret_cast<Print>(FrameworkLibrary::entry(
            "libTessaranX11.so", "tessaran_x11_desktop_print", "X11 kitaplığı", "X11 kitaplığında"));
        return print ? print(stdout, stderr, X11PrintFlags::localeNotTaken) : 1;
    }
    // A plain start is the windowed program's, as the core program would find: it is loaded at
    // once, without the core program's loading and set-up before it.
    if (argc == 1) {
        using Windowed = int (*)(int, char **);
        const auto windowed = reinterpret_cast<Windowed>(FrameworkLibrary::entry(
            "libTessaranWindows.so", "tessaran_windowed_main", "pencereli program", "pencereli programda"));
        return windowed ? windowed(argc, argv) : 1;
    }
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
