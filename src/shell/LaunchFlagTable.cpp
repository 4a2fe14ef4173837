#include "shell/LaunchFlagTable.h"

#include "app/AppFlags.h"
#include "contextmenu/ContextMenuFlags.h"
#include "doctor/DoctorFlags.h"
#include "env/EnvFlags.h"
#include "files/engine/FilesFlags.h"
#include "permissions/PermissionsFlags.h"
#include "platform/PlatformFlags.h"
#include "programs/ProgramsFlags.h"
#include "quitonclose/RedQuitFlags.h"
#include "sdk/SdkFlags.h"
#include "shell/ShellFlags.h"
#include "switcher/AltTabFlags.h"
#include "taskmanager/TaskManagerFlags.h"
#include "ui/UiFlags.h"
#include "winkeys/WinKeysFlags.h"

namespace LaunchFlagTable {

const std::vector<LaunchFlagGroup> &groups()
{
    static const std::vector<LaunchFlagGroup> table = {
        {"Genel",
         {&ShellFlags::help, &ShellFlags::version, &AppFlags::select, &UiFlags::appearance, &UiFlags::size,
          &UiFlags::scrollTo, &ShellFlags::assumeVisible, &ShellFlags::previewContent,
          &AppFlags::printShortcuts, &AppFlags::logCommands, &PlatformFlags::toolPath}},
        {"Masaüstü", {&PlatformFlags::desktop, &PlatformFlags::desktopPrint}},
        {"Görev Yöneticisi",
         {&TaskManagerFlags::print, &TaskManagerFlags::expand, &TaskManagerFlags::tab,
          &TaskManagerFlags::startupExtra, &TaskManagerFlags::startupSafe, &TaskManagerFlags::startupSelfTest,
          &TaskManagerFlags::startupPrint, &TaskManagerFlags::startupSelect}},
        {"Dosya Yöneticisi",
         {&FilesFlags::open, &FilesFlags::view, &FilesFlags::preview, &FilesFlags::size, &FilesFlags::select,
          &FilesFlags::props, &FilesFlags::copy, &FilesFlags::menu, &FilesFlags::pins,
          &FilesFlags::searchPrint, &FilesFlags::searchHidden, &FilesFlags::selfTest, &FilesFlags::keyTest,
          &FilesFlags::throttle, &FilesFlags::conflict, &FilesFlags::transfer}},
        {"Alt-Tab",
         {&AltTabFlags::demo, &AltTabFlags::demoSelect, &AltTabFlags::demoNext, &AltTabFlags::demoClose,
          &AltTabFlags::icons, &AltTabFlags::size, &AltTabFlags::slow}},
        {"Pencere Yaslama", {&AppFlags::snapPreviewDemo}},
        {"Windows Klavyesi",
         {&WinKeysFlags::folder, &WinKeysFlags::autoInstall, &WinKeysFlags::preview, &WinKeysFlags::altGr}},
        {"Kapat Tuşuyla Çık", {&RedQuitFlags::dryRun}},
        {"Programlar",
         {&ProgramsFlags::root, &ProgramsFlags::selfTest, &ProgramsFlags::orphansPrint, &ProgramsFlags::print,
          &ProgramsFlags::tab, &ProgramsFlags::uninstall}},
        {"İzinler",
         {&PermissionsFlags::healthPrint, &PermissionsFlags::tccDb, &PermissionsFlags::view,
          &PermissionsFlags::select}},
        {"Sağ Tık Menüsü", {&ContextMenuFlags::registerPrint, &ContextMenuFlags::unregister}},
        {"Ortam Sağlığı", {&DoctorFlags::print}},
        {"Ortam Değişkenleri",
         {&EnvFlags::home, &EnvFlags::link, &EnvFlags::tab, &EnvFlags::pathEditor, &EnvFlags::print,
          &SdkFlags::selfTest}},
    };
    return table;
}

} // namespace LaunchFlagTable
