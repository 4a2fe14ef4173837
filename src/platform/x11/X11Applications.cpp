#include "platform/x11/X11Applications.h"

#include "platform/Bundle.h"
#include "platform/ProcFsTable.h"
#include "platform/x11/X11DesktopEntries.h"
#include "platform/x11/X11Properties.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <sys/syscall.h>
#include <unistd.h>

namespace X11Applications {

bool makesApplication(const X11WindowList::Window &window)
{
    return window.standard && window.pid > 0 && window.pid != qint32(::getpid());
}

std::optional<Found> find(const X11WindowList::Window &window, ProcFsTable &procs, const X11DesktopEntries &entries)
{
    const qint32 pid = window.pid;
    // The descriptor pins the process: its end can be waited for, and a pid taken over later is not it.
    const int pidfd = int(::syscall(SYS_pidfd_open, pid, 0));
    if (pidfd < 0)
        return std::nullopt;
    const auto info = procs.fullInfo(pid);
    if (!info) {
        ::close(pidfd);
        return std::nullopt;
    }
    Found found;
    found.pidfd = pidfd;
    found.startMicros = info->startMicros;
    found.uid = info->uid;
    const QString executable = QFileInfo(procs.executablePath(pid).value_or(QString())).fileName();
    if (const X11DesktopEntries::Entry *entry = entries.match(window.className, window.instanceName, executable)) {
        found.name = entry->name;
        found.bundleID = entry->id;
        found.bundlePath = entry->path;
        found.iconName = entry->icon;
    } else {
        const QString name = !window.className.isEmpty() ? window.className : executable;
        if (!name.isEmpty())
            found.name = name;
        if (!window.className.isEmpty())
            found.bundleID = window.className;
    }
    // Another copy of this program is this program: whatever spares our own bundle spares it.
    if (X11Properties::runsOwnExecutable(pid)) {
        if (const std::optional<QString> own = ownBundleID())
            found.bundleID = own;
        found.name = ownName();
    }
    return found;
}

QString ownName()
{
    const QString name = QCoreApplication::applicationName();
    return name.isEmpty() ? QStringLiteral("Tessaran") : name;
}

std::optional<QString> ownBundleID()
{
    if (const auto &bundle = Bundle::main(); bundle && !bundle->identifier().isEmpty())
        return bundle->identifier();
    return std::nullopt;
}

std::map<qint32, QString> names(const X11WindowList::State &state)
{
    ProcFsTable procs;
    const X11DesktopEntries entries;
    std::map<qint32, QString> found;
    for (const X11WindowList::Window &w : state.windows) {
        if (!makesApplication(w) || found.count(w.pid))
            continue;
        if (std::optional<Found> app = find(w, procs, entries)) {
            ::close(app->pidfd);
            found[w.pid] = app->name.value_or(QStringLiteral("?"));
        }
    }
    return found;
}

QString ownerName(qint32 pid, const X11WindowList::State &state, const std::map<qint32, QString> &names)
{
    if (const auto it = names.find(pid); it != names.end())
        return it->second;
    for (const X11WindowList::Window &w : state.windows) {
        if (w.pid == pid && !w.className.isEmpty())
            return w.className;
    }
    return {};
}

} // namespace X11Applications
