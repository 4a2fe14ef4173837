#include "platform/x11/X11DesktopApps.h"

#include "platform/AppActivation.h"
#include "platform/IconTheme.h"
#include "platform/ProcFsTable.h"
#include "platform/ReadWatch.h"
#include "platform/Workspace.h"
#include "platform/x11/X11Applications.h"
#include "platform/x11/X11DesktopEntries.h"
#include "platform/x11/X11DesktopParts.h"
#include "platform/x11/X11DesktopState.h"

#include <QFileInfo>
#include <cstring>
#include <unistd.h>

using namespace X11DesktopParts;

X11DesktopApps::X11DesktopApps(X11DesktopState &state)
    : m_state(state), m_entries(std::make_unique<X11DesktopEntries>()),
      m_procs(std::make_unique<ProcFsTable>())
{
}

X11DesktopApps::~X11DesktopApps()
{
    for (auto &[pid, app] : m_apps) {
        m_state.readWatch().remove(app.pidfd);
        ::close(app.pidfd);
    }
}

X11DesktopApps::App *X11DesktopApps::app(qint32 pid)
{
    const auto it = m_apps.find(pid);
    return it == m_apps.end() ? nullptr : &it->second;
}

const X11DesktopApps::App *X11DesktopApps::app(qint32 pid) const
{
    const auto it = m_apps.find(pid);
    return it == m_apps.end() ? nullptr : &it->second;
}

bool X11DesktopApps::knows(qint32 pid) const
{
    m_state.ensureCurrent();
    return app(pid) || pid == ownPid();
}

// --- taking in what was read ---

void X11DesktopApps::adopt(quint32 previousActive)
{
    takeIcons();
    const X11WindowList::State &state = m_state.state();
    QSet<qint32> owners;
    for (const Window &w : state.windows) {
        owners.insert(w.pid);
        if (X11Applications::makesApplication(w) && !m_apps.count(w.pid) &&
            !m_notApplications.contains(w.pid) && !add(w))
            m_notApplications.insert(w.pid);
    }
    m_notApplications.intersect(owners);
    if (const Window *active = m_state.find(state.active)) {
        if (App *owner = app(active->pid)) {
            // Only a change of the active window makes it the application's main one: a window
            // made main since then (the switcher's choice, still on its way) stays main.
            if (state.active != previousActive || !owner->focused)
                owner->focused = active->id;
            owner->hidden = false;
        }
    }
}

QList<qint32> X11DesktopApps::takeLaunched()
{
    QList<qint32> launched;
    for (auto &[pid, record] : m_apps) {
        if (!record.announced) {
            record.announced = true;
            launched.append(pid);
        }
    }
    return launched;
}

bool X11DesktopApps::add(const Window &window)
{
    const qint32 pid = window.pid;
    // The window's icons are asked for before the process is looked at: the answer comes while
    // /proc is read, and an application without an icon of its own does not wait for it after.
    xcb_connection_t *c = m_state.connection().get();
    const xcb_get_property_cookie_t icons = askIcons(window.id);
    xcb_flush(c);
    std::optional<X11Applications::Found> found = X11Applications::find(window, *m_procs, *m_entries);
    if (!found) {
        xcb_discard_reply(c, icons.sequence);
        return false;
    }
    App &record = m_apps[pid];
    record.pid = pid;
    record.startMicros = found->startMicros;
    record.uid = found->uid;
    record.pidfd = found->pidfd;
    // Its end wakes us; it is told of once, as its pidfd leaves the watch when it is closed.
    m_state.readWatch().add(found->pidfd, [this, pid] { ended(pid); });
    fill(record, window, *found, icons);
    return true;
}

QImage X11DesktopApps::entryIcon(const App &record, const QString &iconName)
{
    // A running application with the same icon (another process of the same entry, a second
    // terminal say) has it: a theme's folders are searched file by file, and a name no theme has
    // is searched in every one of them.
    for (const auto &[pid, other] : m_apps)
        if (&other != &record && other.entryIcon && other.entryIconName == iconName)
            return *other.entryIcon;
    ++m_entryIconLookups;
    return X11DesktopEntries::icon(iconName, 64);
}

void X11DesktopApps::fill(App &record, const Window &window, const X11Applications::Found &found,
                          xcb_get_property_cookie_t icons)
{
    RunningApplication &info = record.info;
    info.pid = record.pid;
    info.activationPolicy = ActivationPolicy::Regular;
    info.localizedName = found.name;
    info.bundleID = found.bundleID;
    info.bundlePath = found.bundlePath;
    record.desktopFile = found.bundlePath.value_or(QString());
    if (!found.iconName.isEmpty()) {
        info.icon = entryIcon(record, found.iconName);
        record.entryIcon = info.icon;
        record.entryIconName = found.iconName;
    }
    if (info.icon.isNull()) {
        record.iconsAsked = icons;
        record.iconsWindow = window.id;
    } else {
        xcb_discard_reply(m_state.connection().get(), icons.sequence);
    }
}

void X11DesktopApps::takeIcons() const
{
    bool read = false;
    for (auto &[pid, record] : m_apps) {
        if (!record.iconsAsked)
            continue;
        record.info.icon = windowIcon(record.iconsWindow, *record.iconsAsked);
        record.iconsAsked.reset();
        read = true;
    }
    // The answers may have brought the reader's events along.
    if (read)
        m_state.drainQueued();
}

void X11DesktopApps::ended(qint32 pid)
{
    const auto it = m_apps.find(pid);
    if (it == m_apps.end())
        return;
    if (it->second.iconsAsked)
        xcb_discard_reply(m_state.connection().get(), it->second.iconsAsked->sequence);
    const RunningApplication gone = it->second.info;
    const bool announced = it->second.announced;
    m_state.readWatch().remove(it->second.pidfd);
    ::close(it->second.pidfd);
    m_apps.erase(it);
    if (announced)
        Q_EMIT terminated(gone);
}

xcb_get_property_cookie_t X11DesktopApps::askIcons(quint32 id) const
{
    return xcb_get_property(m_state.connection().get(), 0, id, m_state.atoms().ewmh._NET_WM_ICON,
                            XCB_ATOM_CARDINAL, 0, iconFirstLongs);
}

QImage X11DesktopApps::windowIcon(quint32 id, xcb_get_property_cookie_t asked) const
{
    // _NET_WM_ICON holds any number of (width, height, pixels) images, each as the client likes.
    // Its first part comes in one request (askIcons), which holds the whole of a small icon: each
    // round trip is a wake-up. Past it, the headers are read one by one, and only the pixels of
    // the largest image that fits the limit.
    xcb_connection_t *c = m_state.connection().get();
    const xcb_atom_t atom = m_state.atoms().ewmh._NET_WM_ICON;
    auto first = xcbReply(xcb_get_property_reply(c, asked, nullptr));
    const QList<quint32> head = cardinalsOf(first.get());
    const quint64 total = head.isEmpty() ? 0 : quint64(head.size()) + first->bytes_after / 4;
    uint32_t offset = 0;
    std::optional<std::pair<uint32_t, QSize>> best;
    for (int n = 0; n < maxIconsInProperty; ++n) {
        quint32 width = 0, height = 0;
        quint64 left = 0; // what is left after the header, in 32-bit units: a claim larger than that is a lie
        if (quint64(offset) + 2 <= quint64(head.size())) {
            width = head[offset];
            height = head[offset + 1];
            left = total - offset - 2;
        } else if (quint64(offset) + 2 > total) {
            break;
        } else {
            auto header = xcbReply(xcb_get_property_reply(
                c, xcb_get_property(c, 0, id, atom, XCB_ATOM_CARDINAL, offset, 2), nullptr));
            const QList<quint32> size = cardinalsOf(header.get());
            if (size.size() < 2)
                break;
            width = size[0];
            height = size[1];
            left = header->bytes_after / 4;
        }
        if (width == 0 || height == 0)
            break;
        const quint64 pixels = quint64(width) * quint64(height);
        if (pixels > left)
            break;
        if (width <= quint32(iconLimit) && height <= quint32(iconLimit) &&
            (!best || pixels > quint64(best->second.width()) * quint64(best->second.height())))
            best = {offset + 2, QSize(int(width), int(height))};
        if (quint64(offset) + 2 + pixels > 0xFFFFFFFFull)
            break;
        offset += 2 + uint32_t(pixels);
    }
    if (!best)
        return {};
    const QSize size = best->second;
    const uint32_t count = uint32_t(size.width() * size.height());
    const quint32 *pixels = nullptr;
    XcbReply<xcb_get_property_reply_t> data(nullptr, &std::free);
    if (quint64(best->first) + count <= quint64(head.size())) {
        pixels = head.constData() + best->first;
    } else {
        data = xcbReply(xcb_get_property_reply(
            c, xcb_get_property(c, 0, id, atom, XCB_ATOM_CARDINAL, best->first, count), nullptr));
        if (!data || data->format != 32 || uint32_t(xcb_get_property_value_length(data.get()) / 4) < count)
            return {};
        pixels = static_cast<const quint32 *>(xcb_get_property_value(data.get()));
    }
    QImage image(size, QImage::Format_ARGB32);
    for (int y = 0; y < size.height(); ++y)
        std::memcpy(image.scanLine(y), pixels + size_t(y) * size_t(size.width()), size_t(size.width()) * 4);
    return image;
}

// --- what is known of them ---

qint32 X11DesktopApps::ownPid()
{
    return X11Applications::ownPid();
}

RunningApplication X11DesktopApps::ownApplication()
{
    RunningApplication own;
    own.pid = ownPid();
    own.localizedName = X11Applications::ownName();
    own.bundleID = X11Applications::ownBundleID();
    own.activationPolicy = AppActivation::current() == AppActivation::Policy::regular
                               ? ActivationPolicy::Regular
                               : ActivationPolicy::Accessory;
    return own;
}

QList<RunningApplication> X11DesktopApps::running() const
{
    m_state.ensureCurrent();
    takeIcons();
    QList<RunningApplication> list;
    list.append(ownApplication());
    for (const auto &[pid, record] : m_apps) {
        RunningApplication info = record.info;
        info.hidden = record.hidden;
        list.append(info);
    }
    return list;
}

QString X11DesktopApps::name(qint32 pid) const
{
    m_state.ensureCurrent();
    if (pid == ownPid())
        return ownApplication().localizedName.value_or(QString());
    if (const App *a = app(pid))
        return a->info.localizedName.value_or(QString());
    for (const Window &w : m_state.state().windows) {
        if (w.pid == pid && !w.className.isEmpty())
            return w.className;
    }
    return {};
}

std::optional<qint32> X11DesktopApps::frontmostPid() const
{
    m_state.ensureCurrent();
    return frontmostPidAsRead();
}

std::optional<qint32> X11DesktopApps::frontmostPidAsRead() const
{
    const Window *active = m_state.find(m_state.state().active);
    if (!active || active->pid <= 0)
        return std::nullopt;
    if (active->pid == ownPid() || app(active->pid))
        return active->pid;
    return std::nullopt;
}

quint32 X11DesktopApps::focusedWindowOf(qint32 pid) const
{
    m_state.ensureCurrent();
    if (const Window *active = m_state.find(m_state.state().active); active && active->pid == pid)
        return active->id;
    if (const App *a = app(pid)) {
        if (const Window *w = m_state.find(a->focused); w && w->pid == pid)
            return w->id;
    }
    const Window *fallback = nullptr;
    for (const Window &w : m_state.state().windows) {
        if (w.pid != pid || !w.standard)
            continue;
        if (!w.minimized)
            return w.id;
        if (!fallback)
            fallback = &w;
    }
    return fallback ? fallback->id : 0;
}

std::optional<QString> X11DesktopApps::applicationPath(const QString &bundleID) const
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

QImage X11DesktopApps::iconForFile(const QString &path) const
{
    takeIcons();
    if (const X11DesktopEntries::Entry *entry = m_entries->byPath(path)) {
        const QImage image = X11DesktopEntries::icon(entry->icon, 64);
        if (!image.isNull())
            return image;
    }
    for (const auto &[pid, record] : m_apps) {
        if (!record.info.icon.isNull() && (record.desktopFile == path || m_procs->executablePath(pid) == path))
            return record.info.icon;
    }
    return {};
}

QString X11DesktopApps::displayNameAtPath(const QString &path) const
{
    if (const X11DesktopEntries::Entry *entry = m_entries->byPath(path))
        return entry->name;
    return QFileInfo(path).fileName();
}
