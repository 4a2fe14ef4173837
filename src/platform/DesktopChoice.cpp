#include "platform/DesktopChoice.h"

#include "platform/Desktop.h"
#include "platform/LaunchArgs.h"
#include "platform/Log.h"
#include "platform/PlatformFlags.h"
#include "platform/x11/X11Desktop.h"
#include "platform/x11/X11DesktopPrint.h"
#include "platform/x11/X11InputSession.h"

#include <memory>
#include <optional>

namespace {

std::optional<DesktopChoice::Result> g_choice;
// The real desktop lives as long as the process: late users during shutdown still find it.
X11Desktop *g_real = nullptr;

// Opens the session's desktop, or says why not.
X11Desktop *openReal(QString *why)
{
    // The display first: a session without one has no desktop, even where an earlier choice
    // in this process opened one.
    *why = X11WindowList::displayMissing();
    if (!why->isEmpty())
        return nullptr;
    if (g_real)
        return g_real;
    std::unique_ptr<X11Desktop> desktop = X11Desktop::open(why);
    if (!desktop)
        return nullptr;
    g_real = desktop.release();
    return g_real;
}

} // namespace

namespace DesktopChoice {

Result chooseAtStart()
{
    if (g_choice)
        return *g_choice;
    Result result;
    if (LaunchArgs::value(PlatformFlags::desktop) == QLatin1String("sim")) {
        result.kind = Kind::simulated;
        result.forced = true;
        result.reason = QStringLiteral("--desktop sim istendi");
    } else if (X11Desktop *real = openReal(&result.reason)) {
        result.kind = Kind::real;
        Desktop::setShared(real);
        // Its keys and pointer with it: hot keys, the session's events, key caps.
        X11InputSession::install(*real);
        Log::notice(QStringLiteral("desktop"),
                    QStringLiteral("real X11 desktop on %1, window manager %2")
                        .arg(qEnvironmentVariable("DISPLAY"), real->windowManagerName()));
    } else {
        result.kind = Kind::simulated;
    }
    if (result.kind == Kind::simulated)
        Log::notice(QStringLiteral("desktop"), QStringLiteral("simulated desktop: ") + result.reason);
    g_choice = result;
    return result;
}

Result current()
{
    return g_choice.value_or(Result{});
}

bool showsSimulationNotice()
{
    return g_choice && g_choice->kind == Kind::simulated && !g_choice->forced;
}

int print(std::FILE *out, std::FILE *errors)
{
    return X11DesktopPrint::print(out, errors, LaunchArgs::value(PlatformFlags::desktop) == QLatin1String("sim"));
}

void resetForTests()
{
    g_choice.reset();
}

} // namespace DesktopChoice
