#pragma once

#include "shared/ConflictingPrograms.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <functional>

class Desktop;
class ProcessTable;
class QWidget;

// Keeps a page's list of running conflicting programs current: the names of the watched
// programs that run (ConflictingPrograms::running), sorted. It refreshes when the view comes on
// screen and at every launch or quit of an application while it is there.
class RunningAppsWatcher : public QObject
{
    Q_OBJECT

public:
    // `running` receives the names of those of `programs` that run on `desktop` or among `processes`.
    RunningAppsWatcher(QWidget *view, Desktop &desktop, ProcessTable &processes,
                       QList<ConflictingProgram> programs, std::function<void(const QStringList &)> running);

    void refresh();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QWidget> m_view;
    Desktop &m_desktop;
    ProcessTable &m_processes;
    QList<ConflictingProgram> m_programs;
    std::function<void(const QStringList &)> m_running;
};
