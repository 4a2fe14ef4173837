// The one place that wires the engines to the widgets.
#include "app/AppState.h"
#include "contextmenu/ContextMenuStore.h"
#include "contextmenu/ExtensionCommandGate.h"
#include "files/engine/FilesEngine.h"
#include "files/engine/views/TransferPanelView.h"
#include "files/windows/FilesWindows.h"
#include "platform/Compositor.h"
#include "platform/Defaults.h"
#include "platform/Desktop.h"
#include "platform/DesktopChoice.h"
#include "platform/Dispatch.h"
#include "platform/IconTheme.h"
#include "platform/InputSourceSystem.h"
#include "platform/KeyboardLayout.h"
#include "platform/LaunchArgs.h"
#include "platform/Log.h"
#include "platform/PlatformFlags.h"
#include "platform/QuitSignals.h"
#include "platform/Workspace.h"
#include "platform/views/QtDialogs.h"
#include "platform/x11/X11KeyboardSources.h"
#include "shared/AppIdentity.h"
#include "shell/AppCore.h"
#include "shell/DebugLaunch.h"
#include "shell/FilesComposition.h"
#include "shell/ModuleServices.h"
#include "shell/TessaranApp.h"
#include "snapping/views/SnapPreviewWindow.h"
#include "switcher/AltTabDebug.h"
#include "switcher/AltTabService.h"
#include "switcher/views/AltTabPanelWindow.h"
#include "ui/Appearance.h"
#include "ui/ApplicationChooser.h"
#include "ui/KitStyle.h"
#include "ui/QtTurkish.h"

#include <QApplication>
#include <QFontDatabase>
#include <QThreadPool>
#include <cstdio>
#include <sys/socket.h>
#include <xcb/xcb.h>

// The windowed program, loaded by the launcher (main.cpp) for every run that is not a core print:
// its one exported entry takes the command line as the launcher got it.
extern "C" __attribute__((visibility("default"))) int tessaran_windowed_main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
        qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        std::fprintf(stderr,
                     "Tessaran: ekran bulunamadı (DISPLAY yok). Pencereler için bir X sunucusu gerekir;\n"
                     "ekransız çalışmak için QT_QPA_PLATFORM=offscreen ile başlatın (yazdırma ve öz-sınama "
                     "bayrakları ekransız çalışır).\n");
        return 1;
    }
    // Repaints send their pixels with the request rather than through memory shared with the X
    // server: with shared memory, a repaint over the last one first waits for the server to
    // answer, which wakes the program twice more at every sample of the task page. Read once,
    // when the display connection opens; programs started from here keep their own default.
    const bool plainImages = !qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM");
    if (plainImages)
        qputenv("QT_XCB_NO_MITSHM", "1");
    QApplication app(argc, argv);
    if (plainImages)
        qunsetenv("QT_XCB_NO_MITSHM");
    // Room in the display connection for a whole repaint (a sample's figures and moved rows,
    // a few hundred kilobytes): the program hands it over and sleeps on, rather than waking
    // again each time the server has read a part. The system caps it (net.core.wmem_max).
    // (The offscreen platform answers to the X11 interface too, without a connection.)
    auto *x11 = app.nativeInterface<QNativeInterface::QX11Application>();
    if (xcb_connection_t *connection = x11 ? x11->connection() : nullptr) {
        const int socket = xcb_get_file_descriptor(connection);
        int room = 0;
        socklen_t size = sizeof room;
        const int wanted = 4 << 20;
        if (::getsockopt(socket, SOL_SOCKET, SO_SNDBUF, &room, &size) == 0 && room < wanted)
            ::setsockopt(socket, SOL_SOCKET, SO_SNDBUF, &wanted, sizeof wanted);
    }
    // Qt has taken its own options (-platform, -style …) out: the flags are read from the rest.
    LaunchArgs::set(QCoreApplication::arguments());
    QApplication::setApplicationName(AppIdentity::productName);
    QApplication::setQuitOnLastWindowClosed(false);
    // Idle pool threads wait without a time-out: each expiring thread would wake the program once
    // more for nothing, and the painter's large fills start them again soon after.
    QThreadPool::globalInstance()->setExpiryTimeout(-1);
    // What the first window waits for longest, begun on another thread at once: the font database
    // (fontconfig reads its whole configuration at the first text, longer than the desktop, the
    // keys and the services take to start). The main thread waits for the rest should it get there
    // first. A print run shows no text and would wait for it at its end.
    const bool windowed = !TessaranApp::isPrintRun() && !LaunchArgs::has(PlatformFlags::desktopPrint);
    if (windowed)
        QThreadPool::globalInstance()->start([] { QFontDatabase::families(); });
    // One look on every desktop (the desktop style Fusion, with the kit's rounded menus and tool
    // tips); the kit paints the rest itself.
    // Whether a compositing manager blends translucent windows, followed from its first question
    // (the pop-ups' style, the switcher's panel, the snap preview, the covering of the window).
    Compositor *compositor = Compositor::create(&app);
    QApplication::setStyle(new KitStyle(compositor));
    Appearance::apply(Appearance::Mode::light);
    // File types, folders and applications take their icons from the same installed theme as the
    // pages' symbols when the desktop names no theme.
    IconTheme::installForProcess();
    QtTurkish::install(app);
    QuitSignals::install();
    Log::setSubsystem(AppIdentity::logSubsystem);
    // The system's keyboard layout names (evdev.xml, about 10 ms to read), which the keyboard
    // service asks for before the window maps: begun now, beside the set-up of the desktop, its
    // keyboard and the preferences, where the main thread used to wait for the most of it.
    if (windowed)
        X11KeyboardSources::readSystemNamesAhead();
    // The desktop of other applications' windows: printed without building any window, else
    // chosen before anything asks for it.
    if (LaunchArgs::has(PlatformFlags::desktopPrint))
        return DesktopChoice::print();
    DesktopChoice::chooseAtStart();

    // Before anything reads a preference: the application object migrates the former
    // preferences, then queues the launch sequence for the first turn of the run loop.
    Defaults::setStandardDomain(AppIdentity::bundleID());
    TessaranApp tessaran;
    QtDialogs dialogs(Workspace::shared(), [](const Dialogs::ApplicationPanel &panel) {
        return ApplicationChooser::run(panel, Workspace::shared());
    });
    // Every windowed run asks the user about name conflicts through these dialogs (the file
    // manager's engine is built after this); a self-test sets its preset over it.
    Dialogs::setShared(&dialogs);
    // A flag that prints or tests and then ends the process runs without the main window, the
    // tray, the windows' hooks and the command channel: a print run beside a running copy must
    // not take that copy's channel over.
    if (TessaranApp::isPrintRun())
        return app.exec();
    // What the first page does not show waits until the window is on the screen (TessaranApp
    // lets it go after the first paint).
    Dispatch::holdUntilFirstWindow();

    // The layout names the keyboard service asks for, taken over from their early start: safe off
    // the main thread, which waits for the rest should it get there first.
    if (InputSourceSystem *layouts = InputSources::system())
        layouts->readNamesAhead();

    // The desktop's reduce-motion setting, read in the background once the window is on the
    // screen (nothing moves before the user does something) and followed live.
    Dispatch::afterFirstWindow(&app, [] { Appearance::followSystemMotion(); });
    FilesWindows &fileWindows = FilesComposition::windows();
    Desktop &desktop = Desktop::shared();
    AltTabPanelWindow::install(desktop, compositor);
    SnapPreviewWindow::install(desktop, compositor);
    FilesEngine &files = FilesComposition::engine();
    TransferPanelWindow::install(files.transfers(), files.volumes(), Workspace::shared(), files.settings());
    AltTabDebug::setAppearanceHook(&DebugLaunch::applyAppearance);
    // Modules reach the application core only through what is wired here.
    ModuleServices &services = ModuleServices::shared();
    services.setFileWindows(&fileWindows);
    services.setCompositor(compositor);
    AppState &state = AppCore::state();
    services.contextMenu().setAppHooks({[&state](const QString &moduleID) { return state.isEnabled(moduleID); },
                                        [&state](const QString &page) { state.showMain(page); },
                                        &fileWindows});
    services.altTab().setApplyAppState([&state] { state.apply(); });
    // The session token and the command channel, before any command can arrive.
    services.commandGate().applicationWillFinishLaunching();

    tessaran.showScenes(state);
    const int status = app.exec();
    // Quitting (menu, TERM, INT, HUP) leaves no copy half done: running jobs are cancelled and
    // their ends awaited.
    FilesComposition::engine().transfers().finishForQuit();
    services.contextMenu().finishForQuit();
    return status;
}
