#pragma once

#include "platform/x11/X11WindowList.h"

#include <QString>

#include <map>
#include <optional>

class ProcFsTable;
class X11DesktopEntries;

// The applications of an X11 session's windows, as the desktop lists them: one for each process
// that owns a standard window (this process aside), named after its desktop entry, else its window
// class, else its executable; another copy of this program by this program's name. Qt Core only:
// the desktop adds icons and watches, the prints take the names.
namespace X11Applications {

struct Found
{
    int pidfd = -1; // pins the process: the caller's to close
    quint64 startMicros = 0;
    quint32 uid = 0;
    std::optional<QString> name;
    std::optional<QString> bundleID;
    std::optional<QString> bundlePath; // the desktop entry's file
    QString iconName;                  // the desktop entry's icon; empty without an entry
};

// Whether the window makes its owner an application.
bool makesApplication(const X11WindowList::Window &window);
// The application of the window's owner; nullopt when the process cannot be pinned (it ended).
std::optional<Found> find(const X11WindowList::Window &window, ProcFsTable &procs, const X11DesktopEntries &entries);

// This program as it names itself.
qint32 ownPid();
QString ownName();
std::optional<QString> ownBundleID();

// Each application's name by process, its front window naming it; "?" for one without a name.
std::map<qint32, QString> names(const X11WindowList::State &state);
// The name of a window owner's application, else the class of its windows; empty without either.
QString ownerName(qint32 pid, const X11WindowList::State &state, const std::map<qint32, QString> &names);

} // namespace X11Applications
