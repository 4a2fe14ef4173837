#pragma once

#include <QList>
#include <QObject>
#include <QStringList>
#include <optional>

enum class TaskManagerTab
{
    processes,
    startup
};

namespace TaskManagerTabs {
const QList<TaskManagerTab> &allCases();
QString rawValue(TaskManagerTab tab);
std::optional<TaskManagerTab> fromRawValue(const QString &raw);
QString title(TaskManagerTab tab);
} // namespace TaskManagerTabs

// The tab the task-manager page shows; the main window starts process sampling only while it
// is the processes tab. The shell holds the one both watch.
class TaskManagerTabState : public QObject
{
    Q_OBJECT

public:
    // "--taskmgr-tab startup" opens the startup tab; any other value, or none, the processes tab.
    static TaskManagerTab initialTab(const QStringList &arguments);
    static TaskManagerTab initialTab();

    explicit TaskManagerTabState(TaskManagerTab tab = TaskManagerTab::processes) : m_tab(tab) {}

    TaskManagerTab tab() const { return m_tab; }
    void setTab(TaskManagerTab tab);

Q_SIGNALS:
    void tabChanged(TaskManagerTab tab);

private:
    TaskManagerTab m_tab = TaskManagerTab::processes;
};
