#include "ui/RunningAppsWatcher.h"

#include "platform/Desktop.h"

#include <QEvent>
#include <QSet>
#include <QWidget>
#include <algorithm>

RunningAppsWatcher::RunningAppsWatcher(QWidget *view, Desktop &desktop, QMap<QString, QString> bundleIDs,
                                       std::function<void(const QStringList &)> running)
    : QObject(view), m_view(view), m_desktop(desktop), m_bundleIDs(std::move(bundleIDs)),
      m_running(std::move(running))
{
    view->installEventFilter(this);
    connect(&desktop, &Desktop::applicationLaunched, this, [this] { refresh(); });
    connect(&desktop, &Desktop::applicationTerminated, this, [this] { refresh(); });
    if (view->isVisible())
        refresh();
}

QStringList RunningAppsWatcher::runningNames(const QMap<QString, QString> &bundleIDs,
                                             const QStringList &runningBundleIDs)
{
    const QSet<QString> running(runningBundleIDs.cbegin(), runningBundleIDs.cend());
    QStringList names;
    for (auto it = bundleIDs.cbegin(); it != bundleIDs.cend(); ++it)
        if (running.contains(it.key()))
            names << it.value();
    std::sort(names.begin(), names.end()); // plain code-point order
    return names;
}

void RunningAppsWatcher::refresh()
{
    // Nothing is written while the view is off screen.
    if (!m_view || !m_view->isVisible() || !m_running)
        return;
    QStringList ids;
    for (const RunningApplication &app : m_desktop.runningApplications())
        if (app.bundleID)
            ids << *app.bundleID;
    m_running(runningNames(m_bundleIDs, ids));
}

bool RunningAppsWatcher::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_view && event->type() == QEvent::Show)
        refresh();
    return QObject::eventFilter(watched, event);
}
