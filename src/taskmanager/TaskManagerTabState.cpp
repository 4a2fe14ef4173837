#include "taskmanager/TaskManagerTabState.h"

#include "platform/LaunchArgs.h"
#include "taskmanager/TaskManagerFlags.h"

const QList<TaskManagerTab> &TaskManagerTabs::allCases()
{
    static const QList<TaskManagerTab> cases{TaskManagerTab::processes, TaskManagerTab::startup};
    return cases;
}

QString TaskManagerTabs::rawValue(TaskManagerTab tab)
{
    return tab == TaskManagerTab::startup ? QStringLiteral("startup") : QStringLiteral("processes");
}

std::optional<TaskManagerTab> TaskManagerTabs::fromRawValue(const QString &raw)
{
    for (TaskManagerTab tab : allCases())
        if (rawValue(tab) == raw)
            return tab;
    return std::nullopt;
}

QString TaskManagerTabs::title(TaskManagerTab tab)
{
    return tab == TaskManagerTab::startup ? QStringLiteral("Başlangıç") : QStringLiteral("İşlemler");
}

TaskManagerTab TaskManagerTabState::initialTab(const QStringList &arguments)
{
    const qsizetype at = arguments.indexOf(TaskManagerFlags::tab.text());
    if (at >= 0 && at + 1 < arguments.size() &&
        TaskManagerTabs::fromRawValue(arguments.at(at + 1)) == TaskManagerTab::startup)
        return TaskManagerTab::startup;
    return TaskManagerTab::processes;
}

TaskManagerTab TaskManagerTabState::initialTab()
{
    return initialTab(LaunchArgs::all());
}

TaskManagerTabState &TaskManagerTabState::shared()
{
    static TaskManagerTabState *state = new TaskManagerTabState(initialTab());
    return *state;
}

void TaskManagerTabState::setTab(TaskManagerTab tab)
{
    if (tab == m_tab)
        return;
    m_tab = tab;
    Q_EMIT tabChanged(tab);
}
