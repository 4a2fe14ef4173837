#include "shell/TessaranApp.h"

#include "app/AppState.h"
#include "app/MenuBarIcon.h"
#include "doctor/DoctorStore.h"
#include "env/EnvStore.h"
#include "files/windows/FilesDebug.h"
#include "files/windows/FilesKeyTest.h"
#include "files/windows/FilesSelfTest.h"
#include "permissions/PermissionHealth.h"
#include "platform/DesktopChoice.h"
#include "platform/Dispatch.h"
#include "platform/LaunchArgs.h"
#include "platform/ToolPaths.h"
#include "programs/ProgramsSelfTest.h"
#include "sdk/SdkSelfTest.h"
#include "shared/PrefsMigration.h"
#include "shell/DebugLaunch.h"
#include "shell/MainWindow.h"
#include "shell/MenuBarContent.h"
#include "switcher/AltTabDebug.h"
#include "taskmanager/StartupSelfTest.h"
#include "taskmanager/TaskModel.h"
#include "winkeys/WinKeysService.h"
#include "winkeys/WinKeysSimulation.h"
#include "winkeys/views/WinKeysMenu.h"

#include <QCursor>
#include <QMenu>
#include <QSystemTrayIcon>
#include <algorithm>

TessaranApp::TessaranApp(AppState *state, QObject *parent)
    : QObject(parent), m_state(state), m_steps(launchSteps())
{
    PrefsMigration::migrate();
    // Stand-in tools must be in place before any step or page runs one: the main window is built
    // before the launch sequence runs, and a page shown at once starts its first run there.
    ToolPaths::applyLaunchArguments();
    Dispatch::mainAsync(this, [this] { launchSequence(); });
}

TessaranApp::~TessaranApp() = default;

AppState &TessaranApp::state() const
{
    return m_state ? *m_state : AppState::shared();
}

std::vector<TessaranApp::Step> TessaranApp::launchSteps()
{
    const auto flag = [](const char *name) {
        return [name] { return LaunchArgs::has(QString::fromLatin1(name)); };
    };
    return {
        {"apply", [] { AppState::shared().apply(); }},
        {"taskmgrPrint",
         [] {
             if (!LaunchArgs::has(QStringLiteral("--taskmgr-print")))
                 return;
             // A model of its own: the application state and the module services (snapping, quit,
             // mouse) are not needed for a print. The desktop is chosen first (a no-op when main
             // already chose it), so the windows of a real session sort processes into applications.
             DesktopChoice::chooseAtStart();
             static TaskModel *const tasks = new TaskModel;
             tasks->runPrintIfRequested();
         },
         flag("--taskmgr-print"), true},
        {"envAgent", [] { EnvStore::migrateLegacyAgentAtLaunch(); }},
        {"permHealthPrint", [] { PermissionHealth::runPrintIfRequested(); },
         [] { return LaunchArgs::value(QStringLiteral("--perm-health-print")).has_value(); }},
        {"filesOpen", [] { FilesDebug::runOpenArgument(); }},
        {"filesSelfTest", [] { FilesSelfTest::runIfRequested(); }},
        {"filesKeyTest", [] { FilesKeyTest::runIfRequested(); }},
        {"filesSearchPrint", [] { FilesDebug::runSearchPrintIfRequested(); },
         [] { return LaunchArgs::values(QStringLiteral("--files-search-print"), 2).has_value(); }, true},
        {"altTabDemo", [] { AltTabDebug::runIfRequested(); }},
        {"programsSelfTest", [] { ProgramsSelfTest::runFromCommandLine(); },
         [] {
             return LaunchArgs::has(QStringLiteral("--programs-orphans-print")) ||
                    LaunchArgs::has(QStringLiteral("--programs-selftest"));
         }},
        {"sdkSelfTest", [] { SdkSelfTest::runIfRequested(); },
         [] {
             const QStringList args = LaunchArgs::all();
             const qsizetype at = args.indexOf(QStringLiteral("--sdk-selftest"), 1);
             return at >= 0 && at + 1 < args.size();
         }},
        {"startupSelfTest", [] { StartupSelfTest::runFromCommandLine(); }, flag("--startup-selftest")},
        {"doctorPrint",
         [] {
             // Only an argument equal to the flag counts.
             if (LaunchArgs::has(QStringLiteral("--doctor-print")))
                 DoctorStore::shared().refreshIfStale();
         },
         flag("--doctor-print")},
        // Further print flags go here, each with the test its hook acts on.
    };
}

bool TessaranApp::isPrintRun(const std::vector<Step> &steps)
{
    return std::any_of(steps.begin(), steps.end(),
                       [](const Step &step) { return step.printsAndExits && step.printsAndExits(); });
}

bool TessaranApp::isCorePrintRun(const std::vector<Step> &steps)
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

void TessaranApp::launchSequence()
{
    // A print run pays for nothing it does not print: no services, no windows, no demos.
    const bool printRun = isPrintRun(m_steps);
    for (const Step &step : m_steps)
        if (step.run && (!printRun || step.printsAndExits))
            step.run();
}

void TessaranApp::showScenes()
{
    AppState &s = state();
    MainWindow::install(s);
    // Before any window is built, so every colour is the chosen appearance's.
    DebugLaunch::applyAppearance();
    WinKeysSimulation::seedMacLayouts();
    MenuBarContent::setKeyboardMenuFactory(
        [](QWidget *parent) -> QMenu * { return new WinKeysMenu(WinKeysService::shared(), parent); });
    m_menu = std::make_unique<MenuBarContent>(s);
    m_tray = std::make_unique<QSystemTrayIcon>(MenuBarIcon::trayIcon());
    m_tray->setToolTip(QStringLiteral("Tessaran"));
    m_tray->setContextMenu(m_menu->menu());
    connect(m_tray.get(), &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                // A plain click opens the menu, as a menu-bar extra does.
                if (reason == QSystemTrayIcon::Trigger && m_menu)
                    m_menu->menu()->popup(QCursor::pos());
            });
    if (QSystemTrayIcon::isSystemTrayAvailable())
        m_tray->show();
    MainWindow::open(&s);
}
