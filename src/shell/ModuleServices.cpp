#include "shell/ModuleServices.h"

#include "app/CommandLog.h"
#include "app/CommandSender.h"
#include "app/SessionToken.h"
#include "app/ModuleIds.h"
#include "app/ShortcutStore.h"
#include "contextmenu/ContextMenuStore.h"
#include "contextmenu/ExtensionCommandGate.h"
#include "files/engine/FileWindowRegistry.h"
#include "files/engine/Places.h"
#include "mouse/MouseService.h"
#include "permissions/PermissionHealth.h"
#include "permissions/PermissionsStore.h"
#include "platform/Defaults.h"
#include "platform/Desktop.h"
#include "platform/Dialogs.h"
#include "platform/EventTaps.h"
#include "platform/FileSystem.h"
#include "platform/HIDEventSystem.h"
#include "platform/HIDManager.h"
#include "platform/Pasteboard.h"
#include "platform/ProcessTable.h"
#include "platform/Workspace.h"
#include "programs/ProgramsStore.h"
#include "quitonclose/RedQuitService.h"
#include "shell/AppCore.h"
#include "shell/ModuleList.h"
#include "snapping/SnapService.h"
#include "switcher/AltTabPanel.h"
#include "switcher/AltTabPreviews.h"
#include "switcher/AltTabService.h"
#include "taskmanager/StartupStore.h"
#include "taskmanager/TaskManagerTabState.h"
#include "taskmanager/TaskModel.h"
#include "winkeys/WinKeysService.h"

ModuleServices::ModuleServices(Desktop &desktop)
    : m_tasks(std::make_unique<TaskModel>(ProcessTable::shared(), desktop)),
      m_snap(std::make_unique<SnapService>(desktop, SessionEventStream::shared(), Defaults::standard())),
      m_redQuit(
          std::make_unique<RedQuitService>(desktop, SessionEventStream::shared(), Defaults::standard())),
      m_mouse(std::make_unique<MouseService>(SessionEventStream::shared(), HIDSystem::shared(),
                                             HIDEventSystem::shared(), Defaults::standard())),
      m_desktop(desktop)
{
}

ModuleServices::~ModuleServices() = default;

WinKeysService &ModuleServices::winKeys() const
{
    if (!m_winKeys) {
        m_winKeys =
            std::make_unique<WinKeysService>(m_desktop, Workspace::shared(), SessionEventStream::shared(),
                                             Defaults::standard());
        // A lone Windows key set to "Uygulamalar" shows the applications folder in a file window
        // of ours, else in the desktop's file manager.
        m_winKeys->setApplicationsOpener([this] {
            const QString folder = Places::applicationsFolder();
            if (m_fileWindows && AppCore::state().isEnabled(ModuleIds::files))
                m_fileWindows->open(folder, {});
            else
                Workspace::shared().open({folder}, {}, {});
        });
        // The tap leaves the application's own hot keys alone.
        m_winKeys->setActiveShortcuts([] {
            QSet<WinShortcutLogic::Combo> combos;
            for (const Shortcut &shortcut : AppCore::shortcuts().activeShortcuts())
                combos.insert(WinShortcutLogic::Combo::fromShortcut(shortcut));
            return combos;
        });
    }
    return *m_winKeys;
}

AltTabService &ModuleServices::altTab() const
{
    if (!m_altTab) {
        m_altTab = std::make_unique<AltTabService>(
            m_desktop, AltTabService::Environment{.events = SessionEventStream::shared(),
                                                  .shortcuts = AppCore::shortcuts(),
                                                  .hotKeys = AppCore::hotKeys(),
                                                  .panel = altTabPanel(),
                                                  .previews = altTabPreviews(),
                                                  .defaults = Defaults::standard(),
                                                  .applyAppState = {},
                                                  .isTrusted = {}});
    }
    return *m_altTab;
}

AltTabPanel &ModuleServices::altTabPanel() const
{
    if (!m_altTabPanel)
        m_altTabPanel = std::make_unique<AltTabPanel>(m_desktop, AltTabPanel::installedSurfaces());
    return *m_altTabPanel;
}

AltTabPreviews &ModuleServices::altTabPreviews() const
{
    if (!m_altTabPreviews)
        m_altTabPreviews = std::make_unique<AltTabPreviews>(m_desktop);
    return *m_altTabPreviews;
}

PermissionsStore &ModuleServices::permissions() const
{
    if (!m_permissions)
        m_permissions = std::make_unique<PermissionsStore>(m_desktop);
    return *m_permissions;
}

ProgramsStore &ModuleServices::programs() const
{
    if (!m_programs)
        m_programs = std::make_unique<ProgramsStore>(ProgramsRoots::forLaunch(), workspace());
    return *m_programs;
}

ContextMenuStore &ModuleServices::contextMenu() const
{
    if (!m_contextMenu)
        // The standard defaults of each moment, not of the first use: the store outlives them
        // where they are replaced.
        m_contextMenu = std::make_unique<ContextMenuStore>(
            FileSystem::homeFolder(), workspace(), dialogs(), Pasteboard::general(),
            []() -> Defaults & { return Defaults::standard(); });
    return *m_contextMenu;
}

ExtensionCommandGate &ModuleServices::commandGate() const
{
    if (!m_commandGate) {
        ContextMenuStore &store = contextMenu();
        // Both made when first needed: the token for the home folder of that moment, the sender
        // check with the program's own identity, which takes reading its executable.
        auto token = [this]() -> SessionToken & {
            if (!m_sessionToken)
                m_sessionToken = std::make_unique<SessionToken>();
            return *m_sessionToken;
        };
        auto sender = [this]() -> const CommandSender & {
            if (!m_commandSender)
                m_commandSender = std::make_unique<CommandSender>(CommandSender::ownBundlePath());
            return *m_commandSender;
        };
        m_commandGate = std::make_unique<ExtensionCommandGate>(ExtensionCommandGate::Services{
            [token] { token(); },
            [token](const std::optional<QString> &presented) { return token().accepts(presented); },
            [sender](const CommandChannel::Peer &peer) { return sender().verify(peer); },
            [](const QString &moduleID) { return AppCore::state().isEnabled(moduleID); },
            [](const QString &line) { CommandLog::log(line); },
            [&store](const ContextCommand &command) { store.execute(command); },
            [&store](const QString &message) { store.report(message); },
            [&store](const QString &problem) { store.setChannelProblem(problem); },
            [this] { m_desktop.activateApplication(m_desktop.ownPid(), 0); },
        });
    }
    return *m_commandGate;
}

PermissionHealth &ModuleServices::health() const
{
    if (!m_health)
        m_health = std::make_unique<PermissionHealth>(m_desktop, SessionEventStream::shared());
    return *m_health;
}

StartupStore &ModuleServices::startup() const
{
    if (!m_startup)
        m_startup = std::make_unique<StartupStore>(workspace(), m_desktop, ProcessTable::shared());
    return *m_startup;
}

TaskManagerTabState &ModuleServices::taskTab() const
{
    if (!m_taskTab)
        m_taskTab = std::make_unique<TaskManagerTabState>(TaskManagerTabState::initialTab());
    return *m_taskTab;
}

Workspace &ModuleServices::workspace() const
{
    return Workspace::shared();
}

Dialogs &ModuleServices::dialogs() const
{
    return Dialogs::shared();
}

Desktop &ModuleServices::desktop() const
{
    return Desktop::shared();
}

ModuleServices &ModuleServices::shared()
{
    static ModuleServices *services = [] {
        installModuleShortcuts();
        // The desktop chosen at start (main chooses it before anything builds the services).
        auto *made = new ModuleServices(Desktop::shared());
        AppCore::state().setModules(ModuleList::inServiceOrder());
        return made;
    }();
    return *services;
}

void ModuleServices::installModuleShortcuts()
{
    QList<ModuleShortcut> shortcuts;
    for (const ModuleDescriptor &module : ModuleList::all()) {
        if (module.services.builtInShortcuts)
            shortcuts << module.services.builtInShortcuts();
    }
    ShortcutStore::setModuleShortcuts(shortcuts);
}
