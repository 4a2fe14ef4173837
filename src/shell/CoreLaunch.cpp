#include "shell/CoreLaunch.h"

#include "files/windows/FilesDebug.h"
#include "platform/DesktopChoice.h"
#include "platform/Dispatch.h"
#include "platform/LaunchArgs.h"
#include "platform/Log.h"
#include "platform/QuitSignals.h"
#include "platform/ToolPaths.h"
#include "shared/AppIdentity.h"
#include "taskmanager/ProcModel.h"

#include <QCoreApplication>
#include <algorithm>

namespace CoreLaunch {

std::vector<Step> steps()
{
    const auto flag = [](const char *name) {
        return [name] { return LaunchArgs::has(QString::fromLatin1(name)); };
    };
    return {
        {"apply", {}},
        // On the session's own desktop the windows sort processes into applications, which
        // needs the windowed program; without one there are none to sort by.
        {"taskmgrPrint",
         [] {
             if (!LaunchArgs::has(QStringLiteral("--taskmgr-print")))
                 return;
             static ProcModel *const tasks = new ProcModel;
             tasks->runPrintIfRequested();
         },
         flag("--taskmgr-print"), !DesktopChoice::realMayBeChosen()},
        {"envAgent", {}},
        {"permHealthPrint", {}, [] { return LaunchArgs::value(QStringLiteral("--perm-health-print")).has_value(); }},
        {"filesOpen", {}},
        {"filesSelfTest", {}},
        {"filesKeyTest", {}},
        {"filesSearchPrint", [] { FilesDebug::runSearchPrintIfRequested(); },
         [] { return LaunchArgs::values(QStringLiteral("--files-search-print"), 2).has_value(); }, true, true},
        {"altTabDemo", {}},
        {"programsSelfTest", {},
         [] {
             return LaunchArgs::has(QStringLiteral("--programs-orphans-print")) ||
                    LaunchArgs::has(QStringLiteral("--programs-selftest"));
         }},
        {"sdkSelfTest", {},
         [] {
             const QStringList args = LaunchArgs::all();
             const qsizetype at = args.indexOf(QStringLiteral("--sdk-selftest"), 1);
             return at >= 0 && at + 1 < args.size();
         }},
        {"startupSelfTest", {}, flag("--startup-selftest")},
        {"doctorPrint", {}, flag("--doctor-print")},
        {"startupPrint", {}, flag("--startup-print")},
        // Further print flags go here, each with the test its hook acts on.
    };
}

bool isPrintRun(const std::vector<Step> &steps)
{
    return std::any_of(steps.begin(), steps.end(),
                       [](const Step &step) { return step.printsAndExits && step.printsAndExits(); });
}

bool isCorePrintRun(const std::vector<Step> &steps)
{
    bool asked = false;
    for (const Step &step : steps) {
        if (!step.printsAndExits || !step.printsAndExits())
            continue;
        if (!step.coreOnly)
            return false;
        asked = true;
    }
    return asked;
}

void runSequence(const std::vector<Step> &steps)
{
    // A print run pays for nothing it does not print: no services, no windows, no demos.
    const bool printRun = isPrintRun(steps);
    for (const Step &step : steps)
        if (step.run && (!printRun || step.printsAndExits))
            step.run();
}

int runCorePrint(int argc, char **argv, const std::vector<Step> &all)
{
    // Nothing to wait for: no application object, so no locale, event loop or threads to set up.
    if (std::all_of(all.begin(), all.end(), [](const Step &step) {
            return step.runsToItsEnd || !step.printsAndExits || !step.printsAndExits();
        })) {
        runSequence(all);
        return 0;
    }
    // No platform plugin, no fonts, no style, no windows; only what the print reads. It reads no
    // preference, so the former ones are migrated at the next windowed start, not here.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(AppIdentity::productName);
    QuitSignals::install();
    Log::setSubsystem(AppIdentity::logSubsystem);
    ToolPaths::applyLaunchArguments();
    Dispatch::mainAsync(&app, [&all] { runSequence(all); });
    return app.exec();
}

} // namespace CoreLaunch
