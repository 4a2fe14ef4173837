#pragma once

#include "app/AppState.h"

#include <memory>

class AltTabPanel;
class AltTabPreviews;
class AltTabService;
class ContextMenuStore;
class ExtensionCommandGate;
class FileWindowRegistry;
class MouseService;
class PermissionHealth;
class PermissionsStore;
class ProgramsStore;
class SessionToken;
class CommandSender;
class RedQuitService;
class SnapService;
class StartupStore;
class TaskManagerTabState;
class WinKeysService;
class TaskModel;
class Desktop;
class Workspace;
class Dialogs;
class Compositor;

// The module services the application runs, owned here so that the application state names no
// module: the shell creates them, and the descriptors of ModuleList reach them through here.
class ModuleServices
{
public:
    // The first use wires the shared state: the modules with their services, and the modules'
    // shortcuts.
    static ModuleServices &shared();
    ~ModuleServices();

    TaskModel &tasks() const { return *m_tasks; }
    SnapService &snap() const { return *m_snap; }
    RedQuitService &redQuit() const { return *m_redQuit; }
    MouseService &mouse() const { return *m_mouse; }
    // Built at its first use: the keyboard layouts it reads are in place only once the
    // windows show (the simulated ones are seeded then).
    WinKeysService &winKeys() const;
    // The window switcher, built at its first use with its panel and previews.
    AltTabService &altTab() const;
    AltTabPanel &altTabPanel() const;
    AltTabPreviews &altTabPreviews() const;
    // Built when the permissions page first shows.
    PermissionsStore &permissions() const;
    // Built when the programs page first shows: the store of the launch's roots, which asks the
    // workspace which applications are installed.
    ProgramsStore &programs() const;
    // The context menu's one store, for the current user's home folder, and the gate of the
    // extension's commands that execute on it; built at first use, with the facilities
    // installed then. The store reads the standard defaults of each moment.
    ContextMenuStore &contextMenu() const;
    ExtensionCommandGate &commandGate() const;
    // Built when the first page that shows a permission card is built.
    PermissionHealth &health() const;
    // Built with the task-manager page; the tab state is the main window's too.
    StartupStore &startup() const;
    TaskManagerTabState &taskTab() const;
    // The system facilities the pages and stores are handed: the installed ones, looked up at
    // each call, since the windowed program installs its dialogs after the services start.
    Workspace &workspace() const;
    Dialogs &dialogs() const;
    // The desktop the services and pages act on: the one chosen at start (DesktopChoice).
    Desktop &desktop() const;
    // The file manager's windows, handed over by a windowed run; nullptr in print runs and in
    // tests without windows.
    FileWindowRegistry *fileWindows() const { return m_fileWindows; }
    void setFileWindows(FileWindowRegistry *windows) { m_fileWindows = windows; }
    // The windowed program's watch of the compositing manager; nullptr where none was given.
    Compositor *compositor() const { return m_compositor; }
    void setCompositor(Compositor *compositor) { m_compositor = compositor; }

    // Puts the modules' built-in shortcuts (the snapping actions) into the shortcut table.
    static void installModuleShortcuts();

private:
    explicit ModuleServices(Desktop &desktop);

    std::unique_ptr<TaskModel> m_tasks;
    std::unique_ptr<SnapService> m_snap;
    std::unique_ptr<RedQuitService> m_redQuit;
    std::unique_ptr<MouseService> m_mouse;
    Desktop &m_desktop;
    FileWindowRegistry *m_fileWindows = nullptr;
    Compositor *m_compositor = nullptr;
    mutable std::unique_ptr<WinKeysService> m_winKeys;
    mutable std::unique_ptr<AltTabPreviews> m_altTabPreviews;
    mutable std::unique_ptr<AltTabPanel> m_altTabPanel;
    mutable std::unique_ptr<AltTabService> m_altTab;
    mutable std::unique_ptr<PermissionsStore> m_permissions;
    mutable std::unique_ptr<ProgramsStore> m_programs;
    mutable std::unique_ptr<ContextMenuStore> m_contextMenu;
    // The gate's: this launch's token and the check of who sent a command.
    mutable std::unique_ptr<SessionToken> m_sessionToken;
    mutable std::unique_ptr<CommandSender> m_commandSender;
    mutable std::unique_ptr<ExtensionCommandGate> m_commandGate;
    mutable std::unique_ptr<PermissionHealth> m_health;
    mutable std::unique_ptr<StartupStore> m_startup;
    mutable std::unique_ptr<TaskManagerTabState> m_taskTab;
};
