#include "platform/SessionWindows.h"

#include "platform/DesktopChoice.h"
#include "platform/FrameworkLibrary.h"
#include "platform/LaunchArgs.h"
#include "platform/PlatformFlags.h"
#include "platform/x11/X11PrintFlags.h"

namespace {

void *x11Entry(const char *name)
{
    return FrameworkLibrary::entry("libTessaranX11.so", name, "X11 kitaplığı", "X11 kitaplığında");
}

} // namespace

namespace SessionWindows {

int print(std::FILE *out, std::FILE *errors)
{
    using Entry = int (*)(std::FILE *, std::FILE *, int);
    const auto entry = reinterpret_cast<Entry>(x11Entry("tessaran_x11_desktop_print"));
    if (!entry)
        return 1;
    return entry(out, errors,
                 LaunchArgs::value(PlatformFlags::desktop) == QLatin1String("sim") ? X11PrintFlags::simulated
                                                                                   : 0);
}

std::map<qint32, QString> applications()
{
    std::map<qint32, QString> apps;
    if (!DesktopChoice::realMayBeChosen())
        return apps;
    using Add = void (*)(void *, int, const char *);
    using Entry = int (*)(Add, void *);
    const auto entry = reinterpret_cast<Entry>(x11Entry("tessaran_x11_applications"));
    if (!entry)
        return apps;
    entry(
        [](void *context, int pid, const char *name) {
            (*static_cast<std::map<qint32, QString> *>(context))[pid] = QString::fromUtf8(name);
        },
        &apps);
    return apps;
}

} // namespace SessionWindows
