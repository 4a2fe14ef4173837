#include "contextmenu/ContextMenuStore.h"

#include "platform/Dialogs.h"
#include "platform/Workspace.h"

ContextMenuStore::ContextMenuStore(QString home, Workspace &workspace, Dialogs &dialogs, QObject *parent)
    : ContextMenuConfigStore(std::move(home), workspace, parent), m_workspace(workspace), m_dialogs(dialogs),
      m_appHooks{[](const QString &) { return false; }, [](const QString &) {}}
{
}
