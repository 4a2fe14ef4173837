#pragma once

#include "contextmenu/ContextMenuPageModel.h"
#include "ui/Panel.h"

class ContextMenuStore;

// An imitation of Finder's menu on the empty area of a folder window, as the current
// configuration makes it, with the "Yeni" submenu beside it.
class MenuPreviewPanel : public Panel
{
    Q_OBJECT

public:
    explicit MenuPreviewPanel(ContextMenuStore &store, QWidget *parent = nullptr);

    void refresh();
    const QList<ContextMenuPageModel::PreviewRow> &mainRows() const;
    const QList<ContextMenuPageModel::PreviewRow> &submenuRows() const;

private:
    ContextMenuStore &m_store;
    class Stage;
    Stage *m_stage;
};
