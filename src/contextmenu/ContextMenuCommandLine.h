#pragma once

#include "contextmenu/FileManagerActions.h"

#include <QList>
#include <QStringList>

class ContextMenuConfigStore;

// "--contextmenu-register-print" registers as the page's button does and prints one
// tab-separated line per file written (file manager, path, number of actions);
// "--contextmenu-unregister" removes our actions, ending 1 with a line for each that stays.
// Either ends the process without a window.
namespace ContextMenuCommandLine {

QStringList lines(const QList<WrittenActions> &written);
// The exit status; what went wrong goes to standard error.
int registerPrint(ContextMenuConfigStore &store);
int unregister(ContextMenuConfigStore &store);
// The command line asks for one of the flags.
bool isRequested();
// Runs the flag asked for on the store; the exit status.
int run(ContextMenuConfigStore &store);

} // namespace ContextMenuCommandLine
