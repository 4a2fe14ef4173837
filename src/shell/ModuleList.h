#pragma once

#include "app/ModuleDescriptor.h"

#include <QList>
#include <optional>

// The one list of the suite's modules. A new module with one setting and one flag touches 16
// files: its folder (CMakeLists.txt, README.md, the setting's row in <Name>Prefs.h, the flag in
// <Name>Flags.h, its page in views/), its rule in src/DEPENDENCIES.md (the build reads the modules
// from there; a build that does not configure again misses it), its id in app/ModuleIds.h, its
// descriptor in ModuleList.cpp, the flag's group in LaunchFlagTable.cpp and its line in README.md,
// MainWindow::minimumWindowSize() (its height holds every sidebar row, none to spare) and the tests
// that spell out the catalogue: ModuleListTest, MenuBarTest, DebugLaunchTest (the minimum size)
// and UserTextsTest (its folder). A symbol the kit has no picture for adds ui/Symbols.cpp; a
// service of its own, ModuleServices.
namespace ModuleList {

// Every module in sidebar order, with their pages, services and menu-bar entries.
const QList<ModuleDescriptor> &all();
// The module with exactly this id ("overview" is no module).
std::optional<ModuleDescriptor> find(const QString &id);
// The same modules in the order AppState::apply() drives their services.
QList<ModuleDescriptor> inServiceOrder();

} // namespace ModuleList
