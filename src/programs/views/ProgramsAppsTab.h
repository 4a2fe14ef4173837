#pragma once

#include "programs/views/ProgramIcons.h"
#include "programs/views/ProgramsViewState.h"
#include "programs/views/ProgramsWidgets.h"

class Pasteboard;
class Desktop;
class KitLabel;
class ProgramsStore;
class QLabel;
class QMenu;
class QPushButton;
class QTreeWidget;
class Workspace;

// The applications tab: the sortable table of the store's applications under the page's search
// and source filter, and the bar with the count hint or the selected application.
class ProgramsAppsTab : public ProgramsTabFrame
{
    Q_OBJECT

public:
    ProgramsAppsTab(ProgramsStore &store, ProgramsViewState &state, Workspace &workspace, Desktop &desktop,
                    Pasteboard &pasteboard, QWidget *parent = nullptr);

    void refresh();
    QTreeWidget *table() const { return m_table; }
    TableOverlay *overlay() const { return m_overlay; }
    const QList<ProgramsPageModel::ProgramRow> &shownRows() const { return m_rows; }
    // The menu of the row with this path; nullptr when no application has it.
    QMenu *rowMenu(const QString &path, QWidget *parent);

private:
    void rebuildTable();
    void refreshBar();
    std::optional<ProgramInfo> selectedApp() const;

    ProgramsStore &m_store;
    ProgramsViewState &m_state;
    Pasteboard &m_pasteboard;
    Workspace &m_workspace;
    ProgramIcons m_icons;
    QList<ProgramsPageModel::ProgramRow> m_rows;
    QTreeWidget *m_table = nullptr;
    ProgramsWidgets::ColumnFitter *m_fitter = nullptr;
    TableOverlay *m_overlay = nullptr;
    QWidget *m_hint = nullptr;
    KitLabel *m_hintText = nullptr;
    ProgramsSpinner *m_hintSpinner = nullptr;
    QWidget *m_chosen = nullptr;
    QLabel *m_icon = nullptr;
    KitLabel *m_name = nullptr;
    KitLabel *m_detail = nullptr;
    QPushButton *m_reveal = nullptr;
    ProgramsSpinner *m_preparing = nullptr;
    QPushButton *m_uninstall = nullptr;
};
