// The X11 session's windows for the executable's prints: a library of its own, loaded only by the
// prints that read them, so that no other run of the executable loads xcb. Its entries take and
// give plain C types: it has its own copies of everything else.
#include "platform/x11/X11CompoundText.h"
#include "platform/x11/X11DesktopPrint.h"
#include "platform/x11/X11PrintFlags.h"

#include <cstdio>

extern "C" __attribute__((visibility("default"))) int tessaran_x11_desktop_print(std::FILE *out,
                                                                                 std::FILE *errors, int flags)
{
    if (flags & X11PrintFlags::localeNotTaken)
        X11CompoundText::takeUserCharacterTypeFirst();
    return X11DesktopPrint::print(out, errors, (flags & X11PrintFlags::simulated) != 0);
}

// Calls `add` for each application of the session's windows; 0 when no real desktop can be opened.
extern "C" __attribute__((visibility("default"))) int
tessaran_x11_applications(void (*add)(void *context, int pid, const char *name), void *context)
{
    const auto apps = X11DesktopPrint::applications();
    if (!apps)
        return 0;
    for (const auto &[pid, name] : *apps)
        add(context, pid, name.toUtf8().constData());
    return 1;
}
