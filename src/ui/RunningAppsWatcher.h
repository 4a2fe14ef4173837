#pragma once

#include "shared/ConflictingPrograms.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <optional>

class Desktop;
class ProcessTable;
class QWidget;

// Keeps a page's list of running conflicting programs current: the names of the watched
// programs that run (ConflictingPrograms::running), sorted. It refreshes when the view comes on
// screen and at every launch or quit of an application while it is there. Most of those programs
// are daemons without a window, whose start and end nobody announces to an ordinary user: while
// the view is on screen, and only then, the processes are looked at again every few seconds.
class RunningAppsWatcher : public QObject
{
    Q_OBJECT

public:
    // `running` receives the names of those of `programs` that run on `desktop` or among `processes`.
    RunningAppsWatcher(QWidget *view, Desktop &desktop, ProcessTable &processes,
                       QList<ConflictingProgram> programs, std::function<void(const QStringList &)> running);

    void refresh();

    // How often the processes are looked at again while the view is on screen.
    static constexpr int recheckMs = 2000;
    bool rechecking() const { return m_recheck.isActive(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QWidget> m_view;
    Desktop &m_desktop;
    ProcessTable &m_processes;
    QList<ConflictingProgram> m_programs;
    std::function<void(const QStringList &)> m_running;
    QTimer m_recheck;
    std::optional<QStringList> m_written;
};
