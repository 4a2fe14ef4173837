#include "contextmenu/ContextMenuStore.h"

#include "platform/Dialogs.h"
#include "platform/Workspace.h"

ContextMenuStore::ContextMenuStore(QString home, Workspace &workspace, Dialogs &dialogs,
                                   Pasteboard &pasteboard, Defaults &defaults, QObject *parent)
    : ContextMenuConfigStore(std::move(home), workspace, defaults, parent), m_workspace(workspace),
      m_dialogs(dialogs),
      m_pasteboard(pasteboard), m_appHooks{[](const QString &) { return false; }, [](const QString &) {}}
{
}
