#pragma once

#include "taskmanager/TaskManagerTabState.h"

#include <QWidget>
#include <functional>

class Desktop;
class Defaults;
class Dialogs;
class Pasteboard;
class QButtonGroup;
class QVBoxLayout;
class StartupStore;
class TaskModel;
class Workspace;

// The task-manager page: a segmented control over the processes and startup tabs. Only the
// chosen tab's view exists; the tab itself lives in the shared tab state, which the main window
// watches to switch sampling.
class TaskManagerPage : public QWidget
{
    Q_OBJECT

public:
    using TabFactory = std::function<QWidget *()>;

    TaskManagerPage(TaskModel &tasks, StartupStore &startup, TaskManagerTabState &tabState, Workspace &workspace,
                    Dialogs &dialogs, const Desktop &desktop, Pasteboard &pasteboard, Defaults &defaults,
                    QWidget *parent = nullptr);

    // What the startup tab shows in place of the store's tab (tests).
    void setStartupFactory(TabFactory factory);
    QWidget *currentContent() const { return m_content; }

private:
    void showTab(TaskManagerTab tab);

    TaskModel &m_tasks;
    StartupStore &m_startup;
    TaskManagerTabState &m_tabState;
    Workspace &m_workspace;
    Dialogs &m_dialogs;
    const Desktop &m_desktop;
    Pasteboard &m_pasteboard;
    Defaults &m_defaults;
    TabFactory m_startupFactory;
    QButtonGroup *m_buttons;
    QVBoxLayout *m_layout;
    QWidget *m_content = nullptr;
};
