#pragma once

#include "ui/Panel.h"

class ContextMenuStore;

// The catalog's document types by group, each with what makes it available and a switch that
// decides whether the "Yeni" submenu offers it.
class NewTypesPanel : public Panel
{
    Q_OBJECT

public:
    explicit NewTypesPanel(ContextMenuStore &store, QWidget *parent = nullptr);
    void refresh();

private:
    ContextMenuStore &m_store;
    QWidget *m_sections = nullptr;
    QString m_shown;
};
