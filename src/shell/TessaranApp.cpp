#include "shell/TessaranApp.h"

#include "app/AppState.h"
#include "app/MenuBarIcon.h"
#include "env/EnvStore.h"
#include "files/engine/FilesFlags.h"
#include "files/windows/FilesDebug.h"
#include "files/windows/FilesKeyTest.h"
#include "files/windows/FilesSelfTest.h"
#include "permissions/PermissionHealth.h"
#include "platform/Defaults.h"
#include "platform/Desktop.h"
#include "platform/DesktopChoice.h"
#include "platform/Dispatch.h"
#include "platform/EventTaps.h"
#include "platform/KeyboardLayout.h"
#include "platform/LaunchArgs.h"
#include "platform/LibraryMigration.h"
#include "platform/ProcessTable.h"
#include "platform/ToolPaths.h"
#include "platform/Workspace.h"
#include "platform/x11/X11TrayWatch.h"
#include "programs/ProgramsStore.h"
#include "shared/AppIdentity.h"
#include "shared/PrefsMigration.h"
#include "shell/CoreStores.h"
#include "shell/DebugLaunch.h"
#include "shell/FilesComposition.h"
#include "shell/MainWindow.h"
#include "shell/MenuBarContent.h"
#include "shell/ModuleServices.h"
#include "switcher/AltTabDebug.h"
#include "switcher/AltTabFlags.h"
#include "switcher/AltTabService.h"
#include "taskmanager/StartupStore.h"
#include "taskmanager/TaskManagerFlags.h"
#include "taskmanager/TaskModel.h"
#include "winkeys/WinKeysSimulation.h"

#include <QCursor>
#include <QEvent>
#include <QMenu>
#include <QSystemTrayIcon>

namespace {

// A print run starts no services: its prints have stores of their own on the chosen desktop.
StartupStore &printStartupStore()
{
    static StartupStore *const store =
        new StartupStore(Workspace::shared(), Desktop::shared(), ProcessTable::shared());
    return *store;
}

} // namespace

TessaranApp::TessaranApp(QObject *parent)
    : QObject(parent), m_steps(launchSteps())
{
    // The files of releases that kept them under ~/Library come over first, so the preferences
    // are read from where this release keeps them.
    const LibraryMigration::Report moved =
        LibraryMigration::run({AppIdentity::bundleID(), AppIdentity::legacyDefaultsDomain});
    if (moved.moved > 0 || !moved.swapped.isEmpty())
        Defaults::resetStandard(); // read again, should anything have read it before
    PrefsMigration::migrate(Defaults::standard(), AppIdentity::legacyDefaultsDomain);
    // Stand-in tools must be in place before any step or page runs one: the main window is built
    // before the launch sequence runs, and a page shown at once starts its first run there.
    ToolPaths::applyLaunchArguments();
    Dispatch::mainAsync(this, [this] { launchSequence(); });
}

TessaranApp::~TessaranApp() = default;

std::vector<TessaranApp::Step> TessaranApp::launchSteps()
{
    CoreLaunch::Places places;
    places.preferencesReady = true;
    places.taskPrint = [] {
        if (!LaunchArgs::has(TaskManagerFlags::print))
            return;
        // A model of its own: the application state and the module services (snapping, quit,
        // mouse) are not needed for a print. The desktop is chosen first (a no-op when main
        // already chose it), so the windows of a real session sort processes into applications.
        DesktopChoice::chooseAtStart();
        static TaskModel *const tasks = new TaskModel(ProcessTable::shared(), Desktop::shared());
        tasks->runPrintIfRequested();
    };
    places.envMigration = [] {
        if (EnvStore::formerAgentsAtLaunch())
            CoreStores::env();
    };
    places.health = []() -> PermissionHealth & {
        static PermissionHealth *const health = new PermissionHealth(Desktop::shared(), SessionEventStream::shared());
        return *health;
    };
    places.filesOpen = [] {
        if (LaunchArgs::has(FilesFlags::open))
            FilesDebug::runOpenArgument(FilesComposition::windows());
    };
    places.filesSelfTest = [] {
        if (LaunchArgs::has(FilesFlags::selfTest))
            FilesSelfTest::runIfRequested(FilesComposition::engine());
    };
    places.filesKeyTest = [] {
        if (LaunchArgs::has(FilesFlags::keyTest))
            FilesKeyTest::runIfRequested(FilesComposition::windows());
    };
    places.altTabDemo = [] {
        if (LaunchArgs::has(AltTabFlags::demo)) {
            ModuleServices &services = ModuleServices::shared();
            AltTabDebug::runIfRequested(services.altTab().options(),
                                        {services.desktop(), services.altTabPanel(), services.altTabPreviews()});
        }
    };
    // One of its own, as the task print's model.
    places.programsStore = []() -> ProgramsStore & {
        static ProgramsStore *const store = new ProgramsStore(ProgramsRoots::forLaunch(), Workspace::shared());
        return *store;
    };
    places.startupStore = &printStartupStore;
    return CoreLaunch::steps(places);
}

void TessaranApp::launchSequence()
{
    CoreLaunch::runSequence(m_steps);
}

void TessaranApp::showScenes(AppState &state)
{
    MainWindow::install(state);
    // Before any window is built, so every colour is the chosen appearance's.
    DebugLaunch::applyAppearance();
    // The simulated layouts' key data; a session's own input sources replace the simulated ones.
    if (!InputSources::system())
        WinKeysSimulation::seedMacLayouts();
    // The services start, and grab their global keys, before the window maps: a key pressed the
    // moment it appears already reaches them.
    state.apply();
    // The tray icon once the window has painted: Qt's icon first connects to the session bus and
    // asks it for the tray's watcher, waiting for each answer (and for a bus to be started where
    // none runs), which held the window back by that long. Should the window go before it ever
    // painted, or never paint (a window manager that starts it minimised), the icon comes all the
    // same.
    m_state = &state;
    // A run with flags (a self-test, a demo) starts its checks as soon as the window shows: a
    // tray icon waiting on the bus in their midst would hold them up, so it comes first, as the
    // plain start's did before.
    if (LaunchArgs::all().size() > 1)
        showMenuBarIcon();
    MainWindow *window = MainWindow::open(&state);
    window->installEventFilter(this);
    connect(window, &QObject::destroyed, this, [this] { showMenuBarIcon(); });
    Dispatch::mainAfter(this, trayLatestSeconds, [this] { showMenuBarIcon(); });
}

bool TessaranApp::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Paint) {
        watched->removeEventFilter(this);
        // After this paint has reached the screen.
        Dispatch::mainAsync(this, [this] { showMenuBarIcon(); });
    }
    return QObject::eventFilter(watched, event);
}

void TessaranApp::showMenuBarIcon()
{
    // The window has painted (or is gone, or never painted in time): what it did not show now.
    Dispatch::firstWindowShown();
    if (m_tray || !m_state)
        return;
    m_menu = std::make_unique<MenuBarContent>(*m_state);
    m_tray = std::make_unique<QSystemTrayIcon>(MenuBarIcon::trayIcon());
    m_tray->setToolTip(QStringLiteral("Tessaran"));
    m_tray->setContextMenu(m_menu->menu());
    connect(m_tray.get(), &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                // A plain click opens the menu, as a menu-bar extra does.
                if (reason == QSystemTrayIcon::Trigger && m_menu)
                    m_menu->menu()->popup(QCursor::pos());
            });
    // Shown even without a tray: Qt's D-Bus icon registers when a tray host comes. Its X11 icon
    // docks only into a tray that is there when it is shown (and then follows that tray through
    // restarts), so started before the panel, as at login, it is shown again once a tray says
    // it has started.
    m_trayWaiting = !QSystemTrayIcon::isSystemTrayAvailable();
    m_tray->show();
    if (m_trayWaiting)
        m_trayWatch = std::make_unique<X11TrayWatch>(this, [this] { dockWhenTrayCame(); });
}

void TessaranApp::dockWhenTrayCame()
{
    if (!m_trayWaiting || !m_tray || !QSystemTrayIcon::isSystemTrayAvailable())
        return;
    m_trayWaiting = false;
    m_tray->hide();
    m_tray->show();
}
