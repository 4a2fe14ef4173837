#pragma once

#include "taskmanager/StartupItem.h"

#include <QList>
#include <QStringList>

class StartupStore;

// "--startup-print": one scan of the startup store, one tab-separated line per item (kind
// title, state title, label, file), then the process ends with 0. No window is made.
namespace StartupPrint {

QStringList lines(const QList<StartupItem> &items);
// Whether the command line asks for the print.
bool requested();
// Scans with the store and ends the process once the result is in.
void run(StartupStore &store);

} // namespace StartupPrint
