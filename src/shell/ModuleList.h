#pragma once

#include "app/ModuleDescriptor.h"

#include <QList>
#include <optional>

// The one list of the suite's modules. Adding a module is its folder plus one entry here.
namespace ModuleList {

// Every module in sidebar order, with their pages, services and menu-bar entries.
const QList<ModuleDescriptor> &all();
// The module with exactly this id ("overview" is no module).
std::optional<ModuleDescriptor> find(const QString &id);
// The same modules in the order AppState::apply() drives their services.
QList<ModuleDescriptor> inServiceOrder();

} // namespace ModuleList
