#include "taskmanager/views/TaskManagerPage.h"

#include "taskmanager/views/StartupContent.h"
#include "taskmanager/views/TaskManagerContent.h"
#include "ui/Segmented.h"
#include "ui/Spacing.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

TaskManagerPage::TaskManagerPage(TaskModel &tasks, StartupStore &startup, TaskManagerTabState &tabState,
                                 Workspace &workspace, Dialogs &dialogs, const Desktop &desktop,
                                 Pasteboard &pasteboard, Defaults &defaults, QWidget *parent)
    : QWidget(parent), m_tasks(tasks), m_startup(startup), m_tabState(tabState), m_workspace(workspace),
      m_dialogs(dialogs), m_desktop(desktop), m_pasteboard(pasteboard), m_defaults(defaults),
      m_buttons(new QButtonGroup(this)), m_layout(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("taskManagerPage"));
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(Spacing::m);
    QStringList titles;
    for (TaskManagerTab tab : TaskManagerTabs::allCases())
        titles << TaskManagerTabs::title(tab);
    // The kit's picker, as on every page; ids follow the tabs' order.
    auto *picker = new Segmented(m_buttons, titles);
    picker->setObjectName(QStringLiteral("tabPicker"));
    for (TaskManagerTab tab : TaskManagerTabs::allCases())
        m_buttons->button(int(tab))->setObjectName(QStringLiteral("tab_") + TaskManagerTabs::rawValue(tab));
    m_layout->addWidget(picker, 0, Qt::AlignLeft);
    connect(m_buttons, &QButtonGroup::idClicked, this,
            [this](int id) { m_tabState.setTab(TaskManagerTab(id)); });
    connect(&m_tabState, &TaskManagerTabState::tabChanged, this, &TaskManagerPage::showTab);
    showTab(m_tabState.tab());
}

void TaskManagerPage::setStartupFactory(TabFactory factory)
{
    m_startupFactory = std::move(factory);
    if (m_tabState.tab() == TaskManagerTab::startup)
        showTab(TaskManagerTab::startup);
}

void TaskManagerPage::showTab(TaskManagerTab tab)
{
    if (QAbstractButton *button = m_buttons->button(int(tab)))
        button->setChecked(true);
    if (m_content) {
        m_layout->removeWidget(m_content);
        m_content->deleteLater();
        m_content->hide();
    }
    if (tab == TaskManagerTab::processes) {
        m_content = new TaskManagerContent(m_tasks, m_workspace, m_dialogs, m_pasteboard, m_defaults);
    } else if (m_startupFactory) {
        m_content = m_startupFactory();
    } else {
        m_content = new StartupContent(m_startup, m_workspace, m_dialogs, m_desktop, m_pasteboard);
    }
    m_layout->addWidget(m_content, 1);
}
