#pragma once

#include "programs/ProgramsStore.h"
#include "programs/views/ProgramsViewState.h"

#include <QPointer>
#include <QWidget>

class Pasteboard;
class Desktop;
class Dialogs;
class KitLabel;
class QPushButton;
class PermissionCard;
class ProgramsAppsTab;
class ProgramsFormulaeTab;
class ProgramsOrphansTab;
class ProgramsTabBar;
class QStackedWidget;
class StatTile;
class UninstallSheet;
class Workspace;

// The page of the installed-programs module: statistics, the Full Disk Access card, the tabs
// (applications, Homebrew formulae, orphans) with their controls, the test-mode notice, the
// message bar and the uninstall sheet. Built afresh each time the page is put on screen.
class ProgramsContent : public QWidget
{
    Q_OBJECT

public:
    ProgramsContent(ProgramsStore &store, Workspace &workspace, Dialogs &dialogs, Desktop &desktop,
                    Pasteboard &pasteboard, QWidget *parent = nullptr);
    ~ProgramsContent() override;

    const ProgramsViewState &state() const { return m_state; }
    ProgramsTab tab() const { return m_state.tab; }
    void setTab(ProgramsTab tab);
    std::optional<QString> selection() const { return m_state.selection; }
    const QSet<QString> &orphanSelection() const { return m_state.orphanSelection; }
    UninstallSheet *sheet() const;

    ProgramsTabBar *tabBar() const { return m_tabBar; }
    ProgramsAppsTab *appsTab() const { return m_apps; }
    ProgramsFormulaeTab *formulaeTab() const { return m_formulae; }
    ProgramsOrphansTab *orphansTab() const { return m_orphans; }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void storeChanged();
    void refreshTab();
    void presentSheet();

    ProgramsStore &m_store;
    Workspace &m_workspace;
    Dialogs &m_dialogs;
    Desktop &m_desktop;
    Pasteboard &m_pasteboard;
    ProgramsViewState m_state;
    QList<OrphanGroup> m_lastOrphans;
    qsizetype m_appCount = -1;

    StatTile *m_appsTile = nullptr;
    StatTile *m_sizeTile = nullptr;
    StatTile *m_brewTile = nullptr;
    PermissionCard *m_fdaCard = nullptr;
    ProgramsTabBar *m_tabBar = nullptr;
    KitLabel *m_notice = nullptr;
    QStackedWidget *m_pages = nullptr;
    ProgramsAppsTab *m_apps = nullptr;
    ProgramsFormulaeTab *m_formulae = nullptr;
    ProgramsOrphansTab *m_orphans = nullptr;
    QWidget *m_messageBar = nullptr;
    KitLabel *m_message = nullptr;
    QPushButton *m_undo = nullptr;
    QPointer<UninstallSheet> m_sheet;
};
