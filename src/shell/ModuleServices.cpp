#include "shell/ModuleServices.h"

#include "app/ShortcutStore.h"
#include "contextmenu/ContextMenuStore.h"
#include "files/engine/FileWindowRegistry.h"
#include "mouse/MouseService.h"
#include "switcher/AltTabService.h"
#include "taskmanager/TaskModel.h"
#include "windows/RedQuitService.h"
#include "windows/SnapAction.h"
#include "windows/SnapService.h"
#include "winkeys/WinKeysService.h"

ModuleServices::ModuleServices()
    : m_tasks(std::make_unique<TaskModel>()), m_snap(std::make_unique<SnapService>()),
      m_redQuit(std::make_unique<RedQuitService>()), m_mouse(std::make_unique<MouseService>())
{
}

ModuleServices::~ModuleServices() = default;

ModuleServices &ModuleServices::shared()
{
    static ModuleServices *services = [] {
        installModuleShortcuts();
        auto *made = new ModuleServices;
        AppState::shared().setServiceCalls(made->serviceCalls());
        return made;
    }();
    return *services;
}

void ModuleServices::installModuleShortcuts()
{
    ShortcutStore::setModuleShortcuts(SnapActions::moduleShortcuts());
}

AppState::ServiceCalls ModuleServices::serviceCalls()
{
    AppState::ServiceCalls calls;
    calls.redQuitSetEnabled = [this](bool on) { m_redQuit->setEnabled(on); };
    calls.mouseSetWanted = [this](bool on) { m_mouse->setWanted(on); };
    calls.winKeysSetWanted = [](bool on) { WinKeysService::shared().setWanted(on); };
    calls.contextMenuSetMenuEnabled = [](bool on) { ContextMenuStore::shared().setMenuEnabled(on); };
    calls.contextMenuSetFilesAvailable = [](bool on) { ContextMenuStore::shared().setFilesAvailable(on); };
    calls.filesCloseAll = [] {
        if (FileWindowRegistry *windows = FileWindowRegistry::installed())
            windows->closeAll();
    };
    calls.filesOpenNew = [] {
        if (FileWindowRegistry *windows = FileWindowRegistry::installed())
            windows->openNew();
    };
    calls.snapPerform = [this](const QString &shortcutID) {
        if (const auto action = SnapActions::fromRawValue(shortcutID.section(u'.', 1)))
            m_snap->perform(*action);
    };
    calls.altTabApply = [](bool on, QSet<QString> &unavailable) {
        AltTabService::shared().apply(on, unavailable);
    };
    calls.snapSetRunning = [this](bool on) { m_snap->setRunning(on); };
    calls.snapShowPreviewDemo = [this] { m_snap->showPreviewDemo(); };
    return calls;
}
