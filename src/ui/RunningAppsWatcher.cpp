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
    m_recheck.setInterval(recheckMs);
    connect(&m_recheck, &QTimer::timeout, this, [this] {
        // Written only when it changed: the page lays itself out again at every write.
        if (!m_view || !m_view->isVisible() || !m_running) {
            m_recheck.stop();
            return;
        }
        QStringList names = ConflictingPrograms::running(m_programs, m_desktop.runningApplications(), m_processes);
        if (names != m_written)
            m_running(*(m_written = std::move(names)));
    });
    if (view->isVisible()) {
        refresh();
        m_recheck.start();
    }
}

void RunningAppsWatcher::refresh()
{
    // Nothing is written while the view is off screen.
    if (!m_view || !m_view->isVisible() || !m_running)
        return;
    m_written = ConflictingPrograms::running(m_programs, m_desktop.runningApplications(), m_processes);
    m_running(*m_written);
}

bool RunningAppsWatcher::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_view && event->type() == QEvent::Show) {
        refresh();
        m_recheck.start();
    } else if (watched == m_view && event->type() == QEvent::Hide) {
        m_recheck.stop();
    }
    return QObject::eventFilter(watched, event);
}
