#include "contextmenu/ContextMenuStore.h"

#include "platform/Dialogs.h"
#include "platform/Workspace.h"

ContextMenuStore::ContextMenuStore(QString home, Workspace &workspace, Dialogs &dialogs,
                                   Pasteboard &pasteboard, Defaults &defaults, QObject *parent)
    : ContextMenuStore(
          std::move(home), workspace, dialogs, pasteboard, [&defaults]() -> Defaults & { return defaults; },
          parent)
{
}

ContextMenuStore::ContextMenuStore(QString home, Workspace &workspace, Dialogs &dialogs,
                                   Pasteboard &pasteboard, DefaultsSource defaults, QObject *parent)
    : ContextMenuConfigStore(std::move(home), workspace, std::move(defaults), parent), m_workspace(workspace),
      m_dialogs(dialogs),
      m_pasteboard(pasteboard), m_appHooks{[](const QString &) { return false; }, [](const QString &) {}}
{
}

void ContextMenuStore::setChannelProblem(const QString &problem)
{
    if (problem == m_channelProblem)
        return;
    m_channelProblem = problem;
    Q_EMIT changed();
}
