#pragma once

#include "ui/Panel.h"

class ContextMenuStore;

// The applications pinned to the "Birlikte Aç" submenu: add through the store's panel, remove one
// at a time.
class PinnedAppsPanel : public Panel
{
    Q_OBJECT

public:
    explicit PinnedAppsPanel(ContextMenuStore &store, QWidget *parent = nullptr);
    void refresh();

private:
    ContextMenuStore &m_store;
    QWidget *m_rows = nullptr;
};
