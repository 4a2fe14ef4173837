#include "shell/ModuleServices.h"

#include "app/ShortcutStore.h"
#include "mouse/MouseService.h"
#include "platform/Desktop.h"
#include "platform/Dialogs.h"
#include "platform/ProcessTable.h"
#include "platform/Workspace.h"
#include "shell/ModuleList.h"
#include "taskmanager/TaskModel.h"
#include "quitonclose/RedQuitService.h"
#include "snapping/SnapService.h"

ModuleServices::ModuleServices()
    : m_tasks(std::make_unique<TaskModel>(ProcessTable::shared(), Desktop::shared())),
      m_snap(std::make_unique<SnapService>()),
      m_redQuit(std::make_unique<RedQuitService>()), m_mouse(std::make_unique<MouseService>())
{
}

ModuleServices::~ModuleServices() = default;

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
        auto *made = new ModuleServices;
        AppState::shared().setModules(ModuleList::inServiceOrder());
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
