#include "switcher/AltTabWindowList.h"

#include "platform/Desktop.h"
#include "platform/Dispatch.h"

#include <QHash>
#include <QPointer>
#include <QSet>

namespace {

// What the list builder keeps of one window-list record.
struct CGInfo
{
    quint32 id = 0;
    qint32 pid = 0;
    QRectF frame;
    std::optional<QString> name;
    bool onScreen = false;
    qint64 z = 0;
};

} // namespace

namespace AltTabWindowList {

QList<AltTabEntry> entries(bool useAX, bool allSpaces, Desktop &desktop)
{
    // 1. Regular applications other than this program; the first of a pid wins.
    const qint32 own = desktop.ownPid();
    QList<RunningApplication> apps;
    QHash<qint32, RunningApplication> byPid;
    const QList<RunningApplication> running = desktop.runningApplications();
    for (const RunningApplication &app : running) {
        if (app.activationPolicy != ActivationPolicy::Regular || app.pid == own)
            continue;
        if (byPid.contains(app.pid))
            continue;
        byPid.insert(app.pid, app);
        apps.append(app);
    }

    // 2. Window-server records worth keeping, front to back.
    QHash<quint32, CGInfo> infos;
    QList<quint32> serverOrder;
    const QList<WindowInfo> listed = desktop.windowInfos(Desktop::listOptionExcludeDesktopElements);
    for (const WindowInfo &listedWindow : listed) {
        if (listedWindow.layer != 0 || !byPid.contains(listedWindow.pid))
            continue;
        if (listedWindow.frame.width() < 60 || listedWindow.frame.height() < 40 || !(listedWindow.alpha > 0))
            continue;
        CGInfo info;
        info.id = listedWindow.id;
        info.pid = listedWindow.pid;
        info.frame = listedWindow.frame;
        info.name = listedWindow.title;
        info.onScreen = listedWindow.onScreen;
        info.z = serverOrder.size();
        infos.insert(info.id, info);
        serverOrder.append(info.id);
    }

    QList<AltTabEntry> result;
    QSet<qint32> answering;
    QSet<quint32> matched;
    const auto baseRecord = [](const RunningApplication &app) {
        AltTabWindow w;
        w.pid = app.pid;
        w.bundleID = app.bundleID;
        w.appName = app.localizedName.value_or(QStringLiteral("Uygulama"));
        return w;
    };

    // 3. Standard accessibility windows of each answering application.
    if (useAX) {
        for (const RunningApplication &app : std::as_const(apps)) {
            const std::optional<QList<AXElement>> windows = desktop.applicationWindows(app.pid, axTimeout);
            if (!windows)
                continue;
            answering.insert(app.pid);
            for (const AXElement &element : *windows) {
                if (desktop.windowKind(element) != WindowKind::standard)
                    continue;
                const std::optional<quint32> number = desktop.windowID(element);
                const auto info = number ? infos.constFind(*number) : infos.constEnd();
                const bool hasInfo = number && info != infos.constEnd();
                const bool minimized = desktop.isWindowMinimised(element);

                AltTabWindow w = baseRecord(app);
                w.id = number ? *number
                              : (0x80000000u | (quint32(app.pid) << 8) | (quint32(result.size()) % 256u));
                if (const auto title = desktop.windowTitle(element))
                    w.title = *title;
                else if (hasInfo && info->name)
                    w.title = *info->name;
                w.isMinimized = minimized;
                w.isAppHidden = app.hidden;
                if (hasInfo) {
                    w.frame = info->frame;
                    w.zIndex = info->z;
                    w.isOtherSpace = !info->onScreen && !minimized && !app.hidden;
                } else if (const auto frame = desktop.windowFrame(element)) {
                    w.frame = *frame;
                }
                w.display = displayIndex(w.frame, desktop);
                if (number)
                    matched.insert(*number);
                result.append(AltTabEntry(w, element));
            }
        }
    }

    // 4. Window-server windows the accessibility side did not list.
    for (quint32 number : std::as_const(serverOrder)) {
        if (matched.contains(number))
            continue;
        const CGInfo &info = infos[number];
        const RunningApplication &app = byPid[info.pid];
        const bool onScreenUnanswered = info.onScreen && !answering.contains(app.pid);
        const bool otherSpace = !info.onScreen && useAX && allSpaces && !app.hidden && info.name
                                && !info.name->isEmpty();
        if (!onScreenUnanswered && !otherSpace)
            continue;
        AltTabWindow w = baseRecord(app);
        w.id = number;
        w.title = info.name.value_or(QString());
        w.isOtherSpace = !info.onScreen;
        w.frame = info.frame;
        w.zIndex = info.z;
        w.display = displayIndex(w.frame, desktop);
        result.append(AltTabEntry(w));
    }
    return result;
}

std::optional<qint64> mouseScreenIndex(const Desktop &desktop)
{
    const QPointF mouse = desktop.mouseLocation();
    const QList<ScreenInfo> screens = desktop.screens();
    for (qsizetype i = 0; i < screens.size(); ++i) {
        if (mouseInRect(mouse, screens[i].frame))
            return qint64(i);
    }
    return std::nullopt;
}

std::optional<qint64> displayIndex(const QRectF &frame, const Desktop &desktop)
{
    if (frame.width() <= 0)
        return std::nullopt;
    const QList<ScreenInfo> screens = desktop.screens();
    if (screens.isEmpty())
        return std::nullopt;
    const QRectF first = screens.first().frame;
    const QPointF centre(frame.center().x(), first.top() + first.height() - frame.center().y());
    for (qsizetype i = 0; i < screens.size(); ++i) {
        if (mouseInRect(centre, screens[i].frame))
            return qint64(i);
    }
    return std::nullopt;
}

} // namespace AltTabWindowList

namespace AltTabActions {

void raise(const AltTabEntry &entry, Desktop &desktop)
{
    const qint32 pid = entry.window.pid;
    const auto app = desktop.runningApplication(pid);
    if (!app)
        return;
    if (app->hidden)
        desktop.unhideApplication(pid);
    if (!entry.ax.isNull()) {
        if (entry.window.isMinimized)
            desktop.setWindowMinimised(entry.ax, false);
        desktop.makeMainWindow(entry.ax);
        desktop.raiseWindow(entry.ax);
    }
    desktop.bringApplicationToFront(pid, AltTabWindowList::axTimeout);
    desktop.activateApplication(pid, 0);
    if (!entry.ax.isNull()) {
        // Some applications only take the window to the front once they are active.
        const AXElement window = entry.ax;
        const QPointer<Desktop> later(&desktop);
        Dispatch::mainAfter(0.05, [later, window] {
            if (later)
                later->raiseWindow(window);
        });
    }
}

bool close(const AltTabEntry &entry, Desktop &desktop)
{
    return !entry.ax.isNull() && desktop.pressClose(entry.ax);
}

void quit(qint32 pid, Desktop &desktop)
{
    if (!desktop.runningApplication(pid))
        return;
    desktop.terminateApplication(pid);
}

} // namespace AltTabActions
