#pragma once

#include <QObject>

// The context-menu settings and the command executor, one per process.
class ContextMenuStore : public QObject
{
    Q_OBJECT

public:
    static ContextMenuStore &shared();

    // Module "contextmenu" on or off: the menu's enabled flag in the configuration.
    void setMenuEnabled(bool enabled);
    // Module "files" on or off: whether the menu offers the file manager.
    void setFilesAvailable(bool available);

private:
    ContextMenuStore() = default;
};
