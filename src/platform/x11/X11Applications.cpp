#include "platform/x11/X11Applications.h"

#include "platform/Bundle.h"
#include "platform/ProcFsTable.h"
#include "platform/x11/X11DesktopEntries.h"
#include "platform/x11/X11Properties.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <cerrno>

#include <sys/stat.h>

#include <sys/syscall.h>
#include <unistd.h>

namespace X11Applications {

qint32 ownPid()
{
    // Asked for every window at every change; a child forked from here execs at once.
    static const qint32 pid = qint32(::getpid());
    return pid;
}

bool makesApplication(const X11WindowList::Window &window)
{
    return window.standard && window.pid > 0 && window.pid != ownPid();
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
    // Names only: no process is pinned nor its start read, this program's own file is looked at
    // once, and an owner's executable only when its windows' class names no entry.
    const X11DesktopEntries entries;
    struct stat own = {};
    const bool ownKnown = ::stat("/proc/self/exe", &own) == 0;
    std::map<qint32, QString> found;
    for (const X11WindowList::Window &w : state.windows) {
        if (!makesApplication(w) || found.count(w.pid))
            continue;
        const QByteArray exe = "/proc/" + QByteArray::number(w.pid) + "/exe";
        struct stat st = {};
        if (::stat(exe.constData(), &st) != 0 && errno == ENOENT)
            continue; // it ended
        if (ownKnown && st.st_ino != 0 && st.st_dev == own.st_dev && st.st_ino == own.st_ino) {
            found[w.pid] = ownName();
            continue;
        }
        const X11DesktopEntries::Entry *entry = entries.match(w.className, w.instanceName, QString());
        QString executable;
        if (!entry) {
            executable = QFileInfo(QFile::symLinkTarget(QString::fromLatin1(exe))).fileName();
            if (!executable.isEmpty())
                entry = entries.match(w.className, w.instanceName, executable);
        }
        found[w.pid] = entry ? entry->name
                       : !w.className.isEmpty() ? w.className
                       : !executable.isEmpty() ? executable
                                                : QStringLiteral("?");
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
