#include "platform/Desktop.h"

#include "platform/sim/SimDesktop.h"

#include <atomic>

namespace {

std::atomic<Desktop *> g_installedDesktop{nullptr};

} // namespace

Desktop &Desktop::shared()
{
    if (Desktop *installed = g_installedDesktop.load())
        return *installed;
    // The world the program sees when nothing scripted one: no other applications. Never freed,
    // so late users during shutdown still find it.
    static SimDesktop *const empty = [] {
        auto *desktop = new SimDesktop;
        desktop->setFollowsSystemScreens(true);
        return desktop;
    }();
    return *empty;
}

void Desktop::setShared(Desktop *desktop)
{
    g_installedDesktop.store(desktop);
}

std::optional<RunningApplication> Desktop::runningApplication(qint32 pid) const
{
    const QList<RunningApplication> apps = runningApplications();
    for (const RunningApplication &app : apps) {
        if (app.pid == pid)
            return app;
    }
    return std::nullopt;
}

AXError Desktop::copyElementAtPosition(const QPointF &position, AXElement *element)
{
    Q_UNUSED(position);
    Q_UNUSED(element);
    return AXError::NoValue;
}

bool mouseInRect(const QPointF &point, const QRectF &rect)
{
    return point.x() >= rect.left() && point.x() < rect.left() + rect.width() && point.y() > rect.top()
           && point.y() <= rect.top() + rect.height();
}
