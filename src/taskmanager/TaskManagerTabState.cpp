#include "taskmanager/TaskManagerTabState.h"

#include "platform/EnumText.h"
#include "platform/LaunchArgs.h"
#include "taskmanager/TaskManagerFlags.h"

namespace {

constexpr auto kTaskManagerTabNames = std::to_array<EnumText<TaskManagerTab>>({
    {TaskManagerTab::processes, u"processes"},
    {TaskManagerTab::startup, u"startup"},
});

constexpr auto kTaskManagerTabTitles = std::to_array<EnumText<TaskManagerTab>>({
    {TaskManagerTab::processes, u"İşlemler"},
    {TaskManagerTab::startup, u"Başlangıç"},
});

} // namespace

const QList<TaskManagerTab> &TaskManagerTabs::allCases()
{
    static const QList<TaskManagerTab> cases = EnumTexts::values(kTaskManagerTabNames);
    return cases;
}

QString TaskManagerTabs::rawValue(TaskManagerTab tab)
{
    return EnumTexts::toText(kTaskManagerTabNames, tab);
}

std::optional<TaskManagerTab> TaskManagerTabs::fromRawValue(const QString &raw)
{
    return EnumTexts::fromText(kTaskManagerTabNames, raw);
}

QString TaskManagerTabs::title(TaskManagerTab tab)
{
    return EnumTexts::toText(kTaskManagerTabTitles, tab);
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

void TaskManagerTabState::setTab(TaskManagerTab tab)
{
    if (tab == m_tab)
        return;
    m_tab = tab;
    Q_EMIT tabChanged(tab);
}
