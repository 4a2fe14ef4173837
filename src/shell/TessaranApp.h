#pragma once

#include "shell/CoreLaunch.h"

#include <QObject>
#include <functional>
#include <memory>
#include <vector>

class AppState;
class MainWindow;
class MenuBarContent;
class QSystemTrayIcon;
class X11TrayWatch;

// The application object: the menu-bar extra with its menu and the main window, and the launch
// sequence that starts the services and lets each subsystem honour its launch flags.
class TessaranApp : public QObject
{
    Q_OBJECT

public:
    using Step = CoreLaunch::Step;

    // Migrates the former preferences (before anything reads one), applies the stand-in tool
    // paths (before any page can run a tool), then queues the launch sequence on the main queue.
    explicit TessaranApp(QObject *parent = nullptr);
    ~TessaranApp() override;

    // The main window and, once it has painted, the tray icon (in the desktop's tray, also one
    // that starts later), for `state`, which is built only once the preferences were migrated.
    void showScenes(AppState &state);

    MenuBarContent *menuBar() const { return m_menu.get(); }
    QSystemTrayIcon *tray() const { return m_tray.get(); }

    // The hooks of the launch sequence, in their order.
    static std::vector<Step> launchSteps();
    void setLaunchSteps(std::vector<Step> steps) { m_steps = std::move(steps); }
    // A print run asks for at least one flag that prints and ends: the main window, the tray and
    // the services are not started, and only the steps of those flags run.
    static bool isPrintRun() { return CoreLaunch::isPrintRun(); }
    // A print run whose every asked print runs on Qt Core alone.
    static bool isCorePrintRun() { return CoreLaunch::isCorePrintRun(); }
    void launchSequence();

private:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showMenuBarIcon();
    void dockWhenTrayCame();

    std::unique_ptr<MenuBarContent> m_menu;
    std::unique_ptr<QSystemTrayIcon> m_tray;
    std::unique_ptr<X11TrayWatch> m_trayWatch;
    bool m_trayWaiting = false; // shown while no tray was there
    AppState *m_state = nullptr; // of the scenes shown
    static constexpr double trayLatestSeconds = 2.0; // the icon without waiting for a paint
    std::vector<Step> m_steps;
};
