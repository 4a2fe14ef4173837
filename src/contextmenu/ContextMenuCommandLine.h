#pragma once

#include "contextmenu/FileManagerActions.h"

#include <QList>
#include <QStringList>

class ContextMenuStore;

// "--contextmenu-register-print" registers as the page's button does and prints one
// tab-separated line per file written (file manager, path, number of actions);
// "--contextmenu-unregister" removes our actions. Either ends the process without a window.
namespace ContextMenuCommandLine {

QStringList lines(const QList<WrittenActions> &written);
// The exit status; what went wrong goes to standard error.
int registerPrint(ContextMenuStore &store);
int unregister(ContextMenuStore &store);
// Does nothing without one of the flags; otherwise runs it on the shared store and ends.
void runIfRequested();

} // namespace ContextMenuCommandLine
