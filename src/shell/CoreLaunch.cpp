#include "shell/CoreLaunch.h"

#include "app/AppVersion.h"
#include "contextmenu/ContextMenuFlags.h"
#include "doctor/DoctorFlags.h"
#include "doctor/DoctorStore.h"
#include "env/EnvFlags.h"
#include "env/EnvPrint.h"
#include "files/engine/FilesFlags.h"
#include "files/windows/FilesDebug.h"
#include "permissions/PermissionHealth.h"
#include "permissions/PermissionsFlags.h"
#include "platform/Dispatch.h"
#include "platform/LaunchArgs.h"
#include "platform/Log.h"
#include "platform/PlatformFlags.h"
#include "platform/ProcessTable.h"
#include "platform/QuitSignals.h"
#include "platform/SessionWindows.h"
#include "platform/ToolPaths.h"
#include "platform/InstalledApps.h"
#include "programs/ProgramsFlags.h"
#include "programs/ProgramsPrint.h"
#include "programs/ProgramsSelfTest.h"
#include "programs/ProgramsStore.h"
#include "sdk/SdkFlags.h"
#include "sdk/SdkSelfTest.h"
#include "shared/AppIdentity.h"
#include "shell/ContextMenuLaunch.h"
#include "shell/CoreStores.h"
#include "shell/LaunchFlagTable.h"
#include "shell/ShellFlags.h"
#include "switcher/AltTabFlags.h"
#include "taskmanager/ProcModel.h"
#include "taskmanager/StartupPrint.h"
#include "taskmanager/StartupSelfTest.h"
#include "taskmanager/TaskManagerFlags.h"

#include <QCoreApplication>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

void write(FILE *stream, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

// The task print's model on the session's desktop: its windows sort processes into applications.
class SessionTasks final : public ProcModel
{
public:
    using ProcModel::ProcModel;

protected:
    std::map<qint32, QString> regularApplications() override { return SessionWindows::applications(); }
};

bool asked(const CoreLaunch::Step &step, const std::vector<const LaunchFlag *> &prints)
{
    return std::any_of(step.flags.begin(), step.flags.end(), [&prints](const LaunchFlag *flag) {
        return std::find(prints.begin(), prints.end(), flag) != prints.end();
    });
}

} // namespace

namespace CoreLaunch {

std::optional<int> answerCommandLine(const QStringList &arguments)
{
    const LaunchFlags::Reading reading = LaunchFlags::read(arguments, LaunchFlagTable::groups());
    if (reading.problem != LaunchFlags::Reading::Problem::none) {
        write(stderr, LaunchFlags::problemLine(reading, AppIdentity::productName) + QLatin1Char('\n'));
        return 2;
    }
    for (const LaunchFlag *flag : reading.asked) {
        if (flag == &ShellFlags::help) {
            write(stdout, LaunchFlags::usage(LaunchFlagTable::groups(), AppIdentity::productName));
            return 0;
        }
        if (flag == &ShellFlags::version) {
            write(stdout, AppIdentity::productName + QLatin1Char(' ') + appVersion() + QLatin1Char('\n'));
            return 0;
        }
    }
    return std::nullopt;
}

std::vector<const LaunchFlag *> askedPrints()
{
    std::vector<const LaunchFlag *> prints;
    for (const LaunchFlagGroup &group : LaunchFlagTable::groups())
        for (const LaunchFlag *flag : group.flags)
            if (flag->printsAndEnds && LaunchArgs::values(*flag))
                prints.push_back(flag);
    return prints;
}

bool isPrintRun()
{
    return !askedPrints().empty();
}

bool isCorePrintRun()
{
    const std::vector<const LaunchFlag *> prints = askedPrints();
    return !prints.empty() && std::all_of(prints.begin(), prints.end(),
                                          [](const LaunchFlag *flag) { return flag->core == LaunchFlag::Core::yes; });
}

std::vector<Step> steps(const Places &places)
{
    std::vector<Step> list;
    const auto add = [&list](std::vector<const LaunchFlag *> flags, const std::function<void()> &run,
                             bool runsToItsEnd = false) {
        if (run)
            list.push_back({std::move(flags), run, runsToItsEnd});
    };
    // Answered first, as the windowed program does before its steps.
    add({&PlatformFlags::desktopPrint}, places.desktopPrint, true);
    add({&TaskManagerFlags::print}, places.taskPrint);
    // Building the environment store migrates an earlier version's login agents.
    add({}, places.envMigration);
    add({&EnvFlags::print}, [] { EnvPrint::runIfRequested(&CoreStores::env); });
    add({&PermissionsFlags::healthPrint}, [health = places.health] {
        if (PermissionHealth::printPath())
            health().runPrintIfRequested();
    });
    // A print or self-test run builds the file manager only when it asks for it.
    add({&FilesFlags::open}, places.filesOpen);
    add({&FilesFlags::selfTest}, places.filesSelfTest);
    add({&FilesFlags::keyTest}, places.filesKeyTest);
    add({&FilesFlags::searchPrint}, [] { FilesDebug::runSearchPrintIfRequested(); }, true);
    add({&AltTabFlags::demo}, places.altTabDemo);
    // Both flags print and end, so no page shares the store.
    add({&ProgramsFlags::orphansPrint, &ProgramsFlags::selfTest},
        [store = places.programsStore] { ProgramsSelfTest::runFromCommandLine(store); });
    add({&ProgramsFlags::print}, [] { ProgramsPrint::runIfRequested(); });
    add({&SdkFlags::selfTest}, [] { SdkSelfTest::runIfRequested(&CoreStores::sdk); });
    add({&TaskManagerFlags::startupSelfTest}, [store = places.startupStore] {
        if (StartupSelfTest::requested())
            StartupSelfTest::runFromCommandLine(store());
    });
    add({&TaskManagerFlags::startupPrint}, [store = places.startupStore] {
        if (StartupPrint::requested())
            StartupPrint::run(store());
    });
    add({&ContextMenuFlags::registerPrint, &ContextMenuFlags::unregister},
        [ready = places.preferencesReady] { ContextMenuLaunch::runIfRequested(ready); });
    add({&DoctorFlags::print}, [] { DoctorStore::runPrintIfRequested(&CoreStores::doctor); });
    return list;
}

std::vector<Step> coreSteps()
{
    Places places;
    places.desktopPrint = [] {
        if (LaunchArgs::has(PlatformFlags::desktopPrint))
            std::exit(SessionWindows::print());
    };
    places.taskPrint = [] {
        if (!LaunchArgs::has(TaskManagerFlags::print))
            return;
        static ProcModel *const tasks = new SessionTasks(ProcessTable::shared());
        tasks->runPrintIfRequested();
    };
    places.health = []() -> PermissionHealth & { return CoreStores::health(); };
    places.programsStore = []() -> ProgramsStore & {
        // No workspace here: the application folders answer as its default does.
        static const InstalledApps installed;
        static ProgramsStore *const store = new ProgramsStore(ProgramsRoots::forLaunch(), installed);
        return *store;
    };
    places.startupStore = []() -> StartupStore & { return CoreStores::startup(); };
    return steps(places);
}

void runSequence(const std::vector<Step> &steps)
{
    // A print run pays for nothing it does not print: no services, no windows, no demos.
    const std::vector<const LaunchFlag *> prints = askedPrints();
    for (const Step &step : steps)
        if (step.run && (prints.empty() || asked(step, prints)))
            step.run();
}

int runCorePrint(int argc, char **argv, const std::vector<Step> &steps)
{
    // Nothing to wait for: no application object, so no locale, event loop or threads to set up.
    const std::vector<const LaunchFlag *> prints = askedPrints();
    if (std::all_of(steps.begin(), steps.end(),
                    [&prints](const Step &step) { return step.runsToItsEnd || !asked(step, prints); })) {
        runSequence(steps);
        return 0;
    }
    // No platform plugin, no fonts, no style, no windows; only what the print reads. It reads no
    // preference, so the former ones are migrated at the next windowed start, not here.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(AppIdentity::productName);
    QuitSignals::install();
    Log::setSubsystem(AppIdentity::logSubsystem);
    ToolPaths::applyLaunchArguments();
    Dispatch::mainAsync(&app, [&steps] { runSequence(steps); });
    return app.exec();
}

} // namespace CoreLaunch
