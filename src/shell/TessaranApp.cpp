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
#include "taskmanager/StartupPrint.h"
#include "taskmanager/StartupSelfTest.h"
#include "taskmanager/TaskModel.h"
#include "winkeys/WinKeysService.h"
#include "winkeys/WinKeysSimulation.h"
#include "winkeys/views/WinKeysMenu.h"

#include <QCursor>
#include <QMenu>
#include <QSystemTrayIcon>
#include <map>
#include <string_view>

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
    // The hooks that need the application state, the desktop or widgets; the core-only prints
    // keep their own.
    const std::map<std::string_view, std::function<void()>> hooks = {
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
         }},
        {"envAgent", [] { EnvStore::migrateLegacyAgentAtLaunch(); }},
        {"permHealthPrint", [] { PermissionHealth::runPrintIfRequested(); }},
        {"filesOpen", [] { FilesDebug::runOpenArgument(); }},
        {"filesSelfTest", [] { FilesSelfTest::runIfRequested(); }},
        {"filesKeyTest", [] { FilesKeyTest::runIfRequested(); }},
        {"altTabDemo", [] { AltTabDebug::runIfRequested(); }},
        {"programsSelfTest", [] { ProgramsSelfTest::runFromCommandLine(); }},
        {"sdkSelfTest", [] { SdkSelfTest::runIfRequested(); }},
        {"startupSelfTest", [] { StartupSelfTest::runFromCommandLine(); }},
        {"startupPrint", [] { StartupPrint::runIfRequested(); }},
        {"doctorPrint",
         [] {
             // Only an argument equal to the flag counts.
             if (LaunchArgs::has(QStringLiteral("--doctor-print")))
                 DoctorStore::shared().refreshIfStale();
         }},
    };
    std::vector<Step> steps = CoreLaunch::steps();
    for (Step &step : steps)
        if (const auto hook = hooks.find(step.name); hook != hooks.end())
            step.run = hook->second;
    return steps;
}

void TessaranApp::launchSequence()
{
    CoreLaunch::runSequence(m_steps);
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
