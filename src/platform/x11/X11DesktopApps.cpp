#include "platform/x11/X11DesktopParts.h"

#include "platform/AppActivation.h"
#include "platform/IconTheme.h"
#include "platform/ProcFsTable.h"
#include "platform/Workspace.h"
#include "platform/x11/X11Applications.h"
#include "platform/x11/X11DesktopEntries.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPainter>
#include <QSocketNotifier>

#include <cstring>

#include <unistd.h>

using namespace X11DesktopParts;

// --- applications ---

X11Desktop::App *X11Desktop::app(qint32 pid)
{
    const auto it = m_apps.find(pid);
    return it == m_apps.end() ? nullptr : &it->second;
}

const X11Desktop::App *X11Desktop::app(qint32 pid) const
{
    const auto it = m_apps.find(pid);
    return it == m_apps.end() ? nullptr : &it->second;
}

bool X11Desktop::addApplication(const Window &window)
{
    const qint32 pid = window.pid;
    std::optional<X11Applications::Found> found = X11Applications::find(window, *m_procs, *m_entries);
    if (!found)
        return false;
    App &record = m_apps[pid];
    record.pid = pid;
    record.startMicros = found->startMicros;
    record.uid = found->uid;
    record.pidfd = found->pidfd;
    // Its end wakes us.
    record.exitNotifier = new QSocketNotifier(qintptr(found->pidfd), QSocketNotifier::Read);
    QObject::connect(record.exitNotifier, &QSocketNotifier::activated, this, [this, pid] { applicationEnded(pid); });
    fillApplication(record, window, *found);
    return true;
}

void X11Desktop::fillApplication(App &record, const Window &window, const X11Applications::Found &found) const
{
    RunningApplication &info = record.info;
    info.pid = record.pid;
    info.activationPolicy = ActivationPolicy::Regular;
    info.localizedName = found.name;
    info.bundleID = found.bundleID;
    info.bundlePath = found.bundlePath;
    record.desktopFile = found.bundlePath.value_or(QString());
    if (!found.iconName.isEmpty())
        info.icon = X11DesktopEntries::icon(found.iconName, 64);
    if (info.icon.isNull())
        info.icon = windowIcon(window.id);
}

void X11Desktop::applicationEnded(qint32 pid)
{
    const auto it = m_apps.find(pid);
    if (it == m_apps.end())
        return;
    const RunningApplication gone = it->second.info;
    const bool announced = it->second.announced;
    it->second.exitNotifier->setEnabled(false);
    it->second.exitNotifier->deleteLater();
    ::close(it->second.pidfd);
    m_apps.erase(it);
    if (announced)
        Q_EMIT applicationTerminated(gone);
}

RunningApplication X11Desktop::ownApplication() const
{
    RunningApplication own;
    own.pid = ownPid();
    own.localizedName = X11Applications::ownName();
    own.bundleID = X11Applications::ownBundleID();
    own.activationPolicy = AppActivation::current() == AppActivation::Policy::regular ? ActivationPolicy::Regular
                                                                                       : ActivationPolicy::Accessory;
    return own;
}

QString X11Desktop::applicationName(qint32 pid) const
{
    ensureCurrent();
    if (pid == ownPid())
        return ownApplication().localizedName.value_or(QString());
    if (const App *a = app(pid))
        return a->info.localizedName.value_or(QString());
    for (const Window &w : m_state.windows) {
        if (w.pid == pid && !w.className.isEmpty())
            return w.className;
    }
    return {};
}

QImage X11Desktop::windowIcon(quint32 id) const
{
    // _NET_WM_ICON holds any number of (width, height, pixels) images, each as the client likes:
    // read the headers one by one and only the pixels of the largest image that fits the limit.
    xcb_connection_t *c = m_x->get();
    const xcb_atom_t atom = m_atoms->ewmh._NET_WM_ICON;
    uint32_t offset = 0;
    std::optional<std::pair<uint32_t, QSize>> best;
    for (int n = 0; n < maxIconsInProperty; ++n) {
        auto header = xcbReply(xcb_get_property_reply(c, xcb_get_property(c, 0, id, atom, XCB_ATOM_CARDINAL, offset, 2), nullptr));
        const QList<quint32> size = cardinalsOf(header.get());
        if (size.size() < 2 || size[0] == 0 || size[1] == 0)
            break;
        const quint64 pixels = quint64(size[0]) * quint64(size[1]);
        // What is left after the header, in 32-bit units: a claim larger than that is a lie.
        const quint64 left = header->bytes_after / 4;
        if (pixels > left)
            break;
        if (size[0] <= quint32(iconLimit) && size[1] <= quint32(iconLimit)
            && (!best || pixels > quint64(best->second.width()) * quint64(best->second.height())))
            best = {offset + 2, QSize(int(size[0]), int(size[1]))};
        if (quint64(offset) + 2 + pixels > 0xFFFFFFFFull)
            break;
        offset += 2 + uint32_t(pixels);
    }
    if (!best)
        return {};
    const QSize size = best->second;
    const uint32_t count = uint32_t(size.width() * size.height());
    auto data = xcbReply(xcb_get_property_reply(c, xcb_get_property(c, 0, id, atom, XCB_ATOM_CARDINAL, best->first, count), nullptr));
    if (!data || data->format != 32 || uint32_t(xcb_get_property_value_length(data.get()) / 4) < count)
        return {};
    QImage image(size, QImage::Format_ARGB32);
    const auto *pixels = static_cast<const quint32 *>(xcb_get_property_value(data.get()));
    for (int y = 0; y < size.height(); ++y)
        std::memcpy(image.scanLine(y), pixels + size_t(y) * size_t(size.width()), size_t(size.width()) * 4);
    return image;
}

QList<RunningApplication> X11Desktop::runningApplications() const
{
    ensureCurrent();
    QList<RunningApplication> list;
    list.append(ownApplication());
    for (const auto &[pid, record] : m_apps) {
        RunningApplication info = record.info;
        info.hidden = record.hidden;
        list.append(info);
    }
    return list;
}

std::optional<qint32> X11Desktop::frontmostApplicationPid() const
{
    ensureCurrent();
    const Window *active = find(m_state.active);
    if (!active || active->pid <= 0)
        return std::nullopt;
    if (active->pid == ownPid() || app(active->pid))
        return active->pid;
    return std::nullopt;
}

qint32 X11Desktop::ownPid() const
{
    return qint32(::getpid());
}

quint32 X11Desktop::focusedWindowOf(qint32 pid) const
{
    ensureCurrent();
    if (const Window *active = find(m_state.active); active && active->pid == pid)
        return active->id;
    if (const App *a = app(pid)) {
        if (const Window *w = find(a->focused); w && w->pid == pid)
            return w->id;
    }
    const Window *fallback = nullptr;
    for (const Window &w : m_state.windows) {
        if (w.pid != pid || !w.standard)
            continue;
        if (!w.minimized)
            return w.id;
        if (!fallback)
            fallback = &w;
    }
    return fallback ? fallback->id : 0;
}

bool X11Desktop::activateApplication(qint32 pid, unsigned options)
{
    Q_UNUSED(options);
    App *a = app(pid);
    if (!a)
        return pid == ownPid();
    a->hidden = false;
    // Its main window: the one last active or made main, which may be another than the active
    // window of the same process.
    ensureCurrent();
    const Window *main = find(a->focused);
    const quint32 target = main && main->pid == pid ? main->id : focusedWindowOf(pid);
    return target == 0 || activateWindow(target, pid);
}

bool X11Desktop::hideApplication(qint32 pid)
{
    App *a = app(pid);
    if (!a)
        return false;
    a->hiddenWindows.clear();
    for (const Window &w : windows()) {
        if (w.pid == pid && !w.minimized && setMinimized(w.id, pid, true, false))
            a->hiddenWindows.append(w.id);
    }
    a->hidden = true;
    return true;
}

bool X11Desktop::unhideApplication(qint32 pid)
{
    App *a = app(pid);
    if (!a)
        return false;
    a->hidden = false;
    // Back to front, so that the window in front before stays in front.
    const QList<quint32> hidden = std::exchange(a->hiddenWindows, {});
    for (auto it = hidden.crbegin(); it != hidden.crend(); ++it)
        setMinimized(*it, pid, false, false);
    return true;
}

bool X11Desktop::terminateApplication(qint32 pid)
{
    const App *a = app(pid);
    if (!a || pid == ownPid())
        return false;
    const quint64 startMicros = a->startMicros;
    // Quitting is asking each window to close, as its close button does, so that an application
    // with unsaved work can ask first. Only windows that take WM_DELETE_WINDOW: for any other the
    // window manager would kill the whole connection.
    QList<quint32> askable;
    for (const Window &w : windows()) {
        if (w.pid == pid && w.deleteProtocol)
            askable.append(w.id);
    }
    bool asked = false;
    for (quint32 id : askable)
        asked = closeWindow(id, pid) || asked;
    if (asked)
        return true;
    // Nothing to ask. Exactly the process the application was seen as: ProcFsTable checks the
    // start time and the owner and signals through a pidfd.
    return m_procs->terminate(pid, startMicros) == ProcessTable::SignalResult::sent;
}

std::optional<QString> X11Desktop::applicationPath(const QString &bundleID) const
{
    if (const X11DesktopEntries::Entry *entry = m_entries->byId(bundleID))
        return entry->path;
    for (const auto &[pid, record] : m_apps) {
        if (record.info.bundleID == bundleID) {
            if (!record.desktopFile.isEmpty())
                return record.desktopFile;
            if (const auto exe = m_procs->executablePath(pid))
                return exe;
        }
    }
    // The process's workspace (the platform's default, or the one a test installed): the two
    // refer to each other, so neither is handed to the other.
    return Workspace::shared().urlForApplication(bundleID);
}

QImage X11Desktop::iconForFile(const QString &path) const
{
    if (const X11DesktopEntries::Entry *entry = m_entries->byPath(path)) {
        const QImage image = X11DesktopEntries::icon(entry->icon, 64);
        if (!image.isNull())
            return image;
    }
    for (const auto &[pid, record] : m_apps) {
        if (!record.info.icon.isNull() && (record.desktopFile == path || m_procs->executablePath(pid) == path))
            return record.info.icon;
    }
    return genericApplicationIcon();
}

QString X11Desktop::displayNameAtPath(const QString &path) const
{
    if (const X11DesktopEntries::Entry *entry = m_entries->byPath(path))
        return entry->name;
    return QFileInfo(path).fileName();
}

bool X11Desktop::openURL(const QUrl &url)
{
    // The workspace's opener, as for every link: the desktop's default application, no shell.
    // The process's workspace, as in applicationPath().
    bool opened = false;
    Workspace::shared().openURL(url.toString(QUrl::FullyEncoded), true,
                                [&opened](const std::optional<FileSystem::Error> &error) { opened = !error; });
    return opened;
}
