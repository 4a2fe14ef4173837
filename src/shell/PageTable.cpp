// The pages of the main window, one entry per module id. A module without an entry shows the
// coming-soon page when it is not ready and the "not built yet" page otherwise.
#include "app/AppState.h"
#include "app/ShortcutStore.h"
#include "contextmenu/ContextMenuStore.h"
#include "contextmenu/views/ContextMenuContent.h"
#include "doctor/DoctorStore.h"
#include "doctor/views/DoctorContent.h"
#include "env/EnvStore.h"
#include "env/views/EnvContent.h"
#include "files/windows/FilesPageContent.h"
#include "mouse/views/MouseContent.h"
#include "permissions/PermissionHealth.h"
#include "permissions/PermissionsStore.h"
#include "permissions/views/PermissionsContent.h"
#include "programs/ProgramsStore.h"
#include "programs/views/ProgramsContent.h"
#include "sdk/SdkStore.h"
#include "sdk/views/SdkPanel.h"
#include "shell/ModuleServices.h"
#include "shell/PageSwitch.h"
#include "switcher/AltTabService.h"
#include "switcher/views/AltTabContent.h"
#include "taskmanager/TaskManagerTabState.h"
#include "taskmanager/views/TaskManagerPage.h"
#include "ui/ComingSoonContent.h"
#include "windows/views/RedQuitContent.h"
#include "windows/views/SnapContent.h"
#include "winkeys/WinKeysService.h"
#include "winkeys/views/WinKeysContent.h"

const std::vector<std::pair<QString, PageFactory>> &PageSwitch::builtInPages()
{
    static const std::vector<std::pair<QString, PageFactory>> pages{
        {QStringLiteral("taskmgr"),
         [](const Module &, PageContext &context) {
             return new TaskManagerPage(context.tasks, TaskManagerTabState::shared());
         }},
        {QStringLiteral("taskbar"), [](const Module &m, PageContext &) { return new ComingSoonContent(m); }},
        {QStringLiteral("alttab"),
         [](const Module &, PageContext &context) {
             AppState &state = context.state;
             return new AltTabContent(AltTabService::shared(), [&state] { state.apply(); });
         }},
        {QStringLiteral("mixer"), [](const Module &m, PageContext &) { return new ComingSoonContent(m); }},
        {QStringLiteral("keys"),
         [](const Module &, PageContext &context) {
             AppState &state = context.state;
             return new WinKeysContent(WinKeysService::shared(), [&state] { state.apply(); });
         }},
        {QStringLiteral("files"), [](const Module &, PageContext &) { return new FilesPageContent; }},
        {QStringLiteral("contextmenu"),
         [](const Module &, PageContext &) { return new ContextMenuContent(ContextMenuStore::shared()); }},
        {QStringLiteral("envvars"),
         [](const Module &, PageContext &) {
             return new EnvContent(EnvStore::shared(),
                                   [](EnvStore &env) { return new SdkPanel(env, SdkStore::shared()); });
         }},
        {QStringLiteral("permissions"),
         [](const Module &, PageContext &) {
             return new PermissionsContent(PermissionsStore::shared(), PermissionHealth::shared());
         }},
        {QStringLiteral("snap"),
         [](const Module &, PageContext &context) {
             auto *content = new SnapContent(ModuleServices::shared().snap(), ShortcutStore::shared());
             QObject::connect(&context.state, &AppState::enabledChanged, content,
                              &SnapContent::refreshShortcuts);
             return content;
         }},
        {QStringLiteral("redquit"),
         [](const Module &, PageContext &context) {
             AppState &state = context.state;
             return new RedQuitContent(ModuleServices::shared().redQuit(), [&state] { state.apply(); });
         }},
        {QStringLiteral("mouse"),
         [](const Module &, PageContext &context) {
             AppState &state = context.state;
             return new MouseContent(ModuleServices::shared().mouse(), [&state] { state.apply(); });
         }},
        {QStringLiteral("programs"),
         [](const Module &, PageContext &) { return new ProgramsContent(ProgramsStore::shared()); }},
        {QStringLiteral("doctor"),
         [](const Module &, PageContext &context) {
             AppState &state = context.state;
             return new DoctorContent(DoctorStore::shared(),
                                      [&state](const QString &page) { state.setSelected(page); });
         }},
    };
    return pages;
}
