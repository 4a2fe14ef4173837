#pragma once

#include <QString>
#include <QStringList>

// Moves the suite's own files from the places of earlier releases (~/Library/Preferences,
// ~/Library/Application Support/Tessaran, ~/Library/Caches/Tessaran) into the base-directory
// folders of AppPaths, once. Nothing is ever replaced by something older or lost: when both
// places hold an item, the newer one ends up in the new place and the other stays in the old
// place (and the log says so). Other programs' files under ~/Library are never touched.
namespace LibraryMigration {

struct Report
{
    int moved = 0;          // items that arrived in the new place (a folder moved whole counts once)
    QStringList keptOld;    // old items left where they were: the new place has one as new or newer
    QStringList swapped;    // old items newer than the new place's: exchanged, the older one now old
    QStringList errors;     // what could not be moved, with why; the run is tried again next start
    bool ranBefore = false; // an earlier start already did it: nothing looked at
};

// Moves one item (file, link or folder tree) to `to`. A folder is merged into one already there,
// entry by entry; sockets (of runs long over) are left alone. Works across volumes (copy, then
// remove the original only once the copy is in place).
Report moveItem(const QString &from, const QString &to);

// The whole move, for the preference domains given (the application's and its former one),
// under `home` (empty: the current one). Runs once per user: a mark in the configuration folder
// ends later runs, and a lock on that folder makes a second instance starting at the same time
// wait for the first and then find the work done.
Report run(const QStringList &preferenceDomains, const QString &home = {});

// The mark's name in the configuration folder.
inline constexpr char markName[] = ".moved-from-library";

} // namespace LibraryMigration
