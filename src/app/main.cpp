// The one place that wires the engines to the widgets.
#include "app/AppState.h"
#include "contextmenu/TessaranAppDelegate.h"
#include "doctor/DoctorStore.h"
#include "env/EnvStore.h"
#include "files/windows/FilesDebug.h"
#include "files/windows/FilesKeyTest.h"
#include "files/windows/FilesSelfTest.h"
#include "files/windows/FilesWindows.h"
#include "platform/Defaults.h"
#include "platform/Dispatch.h"
#include "platform/LaunchArgs.h"
#include "platform/Log.h"
#include "platform/QuitSignals.h"
#include "platform/views/QtDialogs.h"
#include "programs/ProgramsSelfTest.h"
#include "sdk/SdkSelfTest.h"
#include "shared/AppIdentity.h"
#include "shared/PrefsMigration.h"
#include "switcher/AltTabDebug.h"
#include "switcher/views/AltTabPanelWindow.h"
#include "taskmanager/StartupSelfTest.h"

#include <QApplication>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QSystemTrayIcon>
#include <cstdio>

namespace {

// After the first turn of the run loop: start the services, then let each subsystem honour
// its own launch flags.
void launchSequence()
{
    AppState::shared().apply();
    EnvStore::migrateLegacyAgentAtLaunch();
    FilesDebug::runOpenArgument();
    FilesSelfTest::runIfRequested();
    FilesKeyTest::runIfRequested();
    AltTabDebug::runIfRequested();
    ProgramsSelfTest::runFromCommandLine();
    SdkSelfTest::runIfRequested();
    StartupSelfTest::runFromCommandLine();
    if (LaunchArgs::has(QStringLiteral("--doctor-print")))
        DoctorStore::shared().refreshIfStale();
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
        qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        std::fprintf(stderr,
                     "Tessaran: ekran bulunamadı (DISPLAY yok). Pencereler için bir X sunucusu gerekir;\n"
                     "ekransız çalışmak için QT_QPA_PLATFORM=offscreen ile başlatın (yazdırma ve öz-sınama "
                     "bayrakları ekransız çalışır).\n");
        return 1;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(AppIdentity::productName);
    QApplication::setQuitOnLastWindowClosed(false);
    QuitSignals::install();
    Log::setSubsystem(AppIdentity::logSubsystem);

    // Before anything reads a preference.
    Defaults::setStandardDomain(AppIdentity::bundleID());
    PrefsMigration::migrate();

    FileWindowRegistry::install(&FilesWindows::shared());
    AltTabPanelWindow::install();

    QLabel placeholder(QStringLiteral("Tessaran"));
    placeholder.setObjectName(QStringLiteral("main"));
    placeholder.setAlignment(Qt::AlignCenter);
    placeholder.resize(640, 400);
    placeholder.show();

    AppState &state = AppState::shared();
    state.presentMain = [&placeholder] {
        placeholder.show();
        placeholder.raise();
        placeholder.activateWindow();
    };

    QMenu trayMenu;
    trayMenu.addAction(QStringLiteral("Tessaran'dan Çık"), &app, &QApplication::quit);
    QSystemTrayIcon tray(QIcon::fromTheme(QStringLiteral("preferences-system")));
    tray.setContextMenu(&trayMenu);
    if (QSystemTrayIcon::isSystemTrayAvailable())
        tray.show();

    QtDialogs dialogs;
    Dialogs::setShared(&dialogs);
    // The session token and the command channel, before any command can arrive.
    TessaranAppDelegate::shared().applicationWillFinishLaunching();

    Dispatch::mainAsync(launchSequence);
    return app.exec();
}
