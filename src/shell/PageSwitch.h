#pragma once

#include "app/ModuleDescriptor.h"

#include <QString>
#include <functional>

class AppState;
class Desktop;
class Defaults;
class Dialogs;
class Pasteboard;
class QWidget;
class TaskModel;
class Workspace;

// What a page factory gets: the application state, the services it owns and the system
// facilities a page asks through, composed once by the shell. The module services a page shows
// (ModuleServices) the factory takes itself; a page never owns the store it shows.
struct PageContext
{
    AppState &state;
    TaskModel &tasks;
    Workspace &workspace;
    Dialogs &dialogs;
    Desktop &desktop;
    Pasteboard &pasteboard;
    Defaults &defaults;
};

// Builds the page of one module; the module page frame wraps it.
using PageFactory = std::function<QWidget *(const ModuleDescriptor &module, PageContext &context)>;

// The page switch: a table from module id to the factory of its page, filled from the modules'
// descriptors (ModuleList.cpp); tests may register and unregister at run time.
namespace PageSwitch {

// The module's page: its factory's, else the coming-soon page for a module that is not ready,
// else the honest "not built yet" page.
QWidget *page(const ModuleDescriptor &module, PageContext &context);
bool hasPage(const QString &moduleID);

// In place of the descriptor's page; replaces an earlier one.
void registerPage(const QString &moduleID, PageFactory factory);
// No page at all for the module, not even the descriptor's.
void unregisterPage(const QString &moduleID);
// Back to every descriptor's page.
void resetPages();

} // namespace PageSwitch
