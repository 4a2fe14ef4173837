#include "ui/RunningAppsWatcher.h"

#include "platform/Desktop.h"

#include <QEvent>
#include <QWidget>

RunningAppsWatcher::RunningAppsWatcher(QWidget *view, Desktop &desktop, ProcessTable &processes,
                                       QList<ConflictingProgram> programs,
                                       std::function<void(const QStringList &)> running)
    : QObject(view), m_view(view), m_desktop(desktop), m_processes(processes),
      m_programs(std::move(programs)), m_running(std::move(running))
{
    view->installEventFilter(this);
    connect(&desktop, &Desktop::applicationLaunched, this, [this] { refresh(); });
    connect(&desktop, &Desktop::applicationTerminated, this, [this] { refresh(); });
    if (view->isVisible())
        refresh();
}

void RunningAppsWatcher::refresh()
{
    // Nothing is written while the view is off screen.
    if (!m_view || !m_view->isVisible() || !m_running)
        return;
    m_running(ConflictingPrograms::running(m_programs, m_desktop.runningApplications(), m_processes));
}

bool RunningAppsWatcher::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_view && event->type() == QEvent::Show)
        refresh();
    return QObject::eventFilter(watched, event);
}
