#include "taskmanager/TaskManagerTabState.h"

TaskManagerTabState &TaskManagerTabState::shared()
{
    static TaskManagerTabState *state = new TaskManagerTabState;
    return *state;
}

void TaskManagerTabState::setTab(TaskManagerTab tab)
{
    if (tab == m_tab)
        return;
    m_tab = tab;
    Q_EMIT tabChanged(tab);
}
