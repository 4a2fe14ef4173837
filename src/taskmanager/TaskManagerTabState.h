#pragma once

#include <QObject>

enum class TaskManagerTab
{
    processes,
    startup
};

// The tab the task-manager page shows; the main window starts process sampling only while it
// is the processes tab.
class TaskManagerTabState : public QObject
{
    Q_OBJECT

public:
    static TaskManagerTabState &shared();

    TaskManagerTab tab() const { return m_tab; }
    void setTab(TaskManagerTab tab);

Q_SIGNALS:
    void tabChanged(TaskManagerTab tab);

private:
    TaskManagerTab m_tab = TaskManagerTab::processes;
};
