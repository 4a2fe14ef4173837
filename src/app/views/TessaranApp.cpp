#include "app/views/TessaranApp.h"

#include "app/AppState.h"
#include "app/MenuBarIcon.h"
#include "app/views/DebugLaunch.h"
#include "app/views/MenuBarContent.h"
#include "doctor/DoctorStore.h"
#include "env/EnvStore.h"
#include "files/windows/FilesDebug.h"
#include "files/windows/FilesKeyTest.h"
#include "files/windows/FilesSelfTest.h"
#include "permissions/PermissionHealth.h"
#include "platform/Dispatch.h"
#include "platform/LaunchArgs.h"
#include "platform/ToolPaths.h"
#include "programs/ProgramsSelfTest.h"
#include "sdk/SdkSelfTest.h"
#include "shared/PrefsMigration.h"
#include "switcher/AltTabDebug.h"
#include "taskmanager/StartupSelfTest.h"
#include "taskmanager/TaskModel.h"
#include "ui/MainWindow.h"
#include "winkeys/WinKeysService.h"
#include "winkeys/WinKeysSimulation.h"
#include "winkeys/views/WinKeysMenu.h"

#include <QCursor>
#include <QMenu>
#include <QSystemTrayIcon>

TessaranApp::TessaranApp(AppState *state, QObject *parent)
    : QObject(parent), m_state(state), m_steps(launchSteps())
{
    PrefsMigration::migrate();
    Dispatch::mainAsync(this, [this] { launchSequence(); });
}

TessaranApp::~TessaranApp() = default;

AppState &TessaranApp::state() const
{
    return m_state ? *m_state : AppState::shared();
}

std::vector<TessaranApp::Step> TessaranApp::launchSteps()
{
    return {
        {"apply", [] { AppState::shared().apply(); }},
        {"taskmgrPrint", [] { AppState::shared().tasks().runPrintIfRequested(); }},
        {"envAgent", [] { EnvStore::migrateLegacyAgentAtLaunch(); }},
        {"permHealthPrint", [] { PermissionHealth::runPrintIfRequested(); }},
        {"filesOpen", [] { FilesDebug::runOpenArgument(); }},
        {"filesSelfTest", [] { FilesSelfTest::runIfRequested(); }},
        {"filesKeyTest", [] { FilesKeyTest::runIfRequested(); }},
        {"filesSearchPrint", [] { FilesDebug::runSearchPrintIfRequested(); }},
        {"altTabDemo", [] { AltTabDebug::runIfRequested(); }},
        {"programsSelfTest", [] { ProgramsSelfTest::runFromCommandLine(); }},
        {"sdkSelfTest", [] { SdkSelfTest::runIfRequested(); }},
        {"startupSelfTest", [] { StartupSelfTest::runFromCommandLine(); }},
        {"doctorPrint",
         [] {
             // Only an argument equal to the flag counts.
             if (LaunchArgs::has(QStringLiteral("--doctor-print")))
                 DoctorStore::shared().refreshIfStale();
         }},
    };
}

void TessaranApp::launchSequence()
{
    // Stand-in tools must be in place before any step runs one.
    ToolPaths::applyLaunchArguments();
    for (const Step &step : m_steps)
        if (step.run)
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
