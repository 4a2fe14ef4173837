#include "contextmenu/ContextMenuStore.h"

ContextMenuStore &ContextMenuStore::shared()
{
    static ContextMenuStore *store = new ContextMenuStore;
    return *store;
}

void ContextMenuStore::setMenuEnabled(bool enabled)
{
    // No configuration file is written until the context-menu service exists.
    Q_UNUSED(enabled)
}

void ContextMenuStore::setFilesAvailable(bool available)
{
    Q_UNUSED(available)
}
