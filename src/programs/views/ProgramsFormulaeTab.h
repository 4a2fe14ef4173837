#pragma once

#include "programs/views/ProgramsViewState.h"
#include "programs/views/ProgramsWidgets.h"

class Pasteboard;
class KitLabel;
class ProgramsStore;
class QPushButton;
class QTreeWidget;

// The Homebrew formulae tab: the formulae under the page's search, sortable by name, and the bar
// with the uninstall command of the selected one (shown and copied, never run).
class ProgramsFormulaeTab : public ProgramsTabFrame
{
    Q_OBJECT

public:
    ProgramsFormulaeTab(ProgramsStore &store, ProgramsViewState &state, Pasteboard &pasteboard,
                        QWidget *parent = nullptr);

    void refresh();
    QTreeWidget *table() const { return m_table; }
    TableOverlay *overlay() const { return m_overlay; }
    const QList<BrewFormula> &shownRows() const { return m_rows; }

private:
    void rebuildTable();
    void refreshBar();

    ProgramsStore &m_store;
    ProgramsViewState &m_state;
    Pasteboard &m_pasteboard;
    QList<BrewFormula> m_rows;
    QTreeWidget *m_table = nullptr;
    TableOverlay *m_overlay = nullptr;
    KitLabel *m_hint = nullptr;
    QWidget *m_chosen = nullptr;
    KitLabel *m_label = nullptr;
    KitLabel *m_command = nullptr;
    QPushButton *m_copy = nullptr;
};
