#pragma once

#include "programs/ProgramsStore.h"
#include "programs/ProgramsTab.h"

#include <QPointer>
#include <QSet>
#include <QWidget>

class PermissionCard;
class QButtonGroup;
class QComboBox;
class QLabel;
class QPushButton;
class QStackedWidget;
class QTreeWidget;
class SearchField;
class StatTile;
class UninstallSheet;

// The page of the installed-programs module: statistics, the Full Disk Access card, the tabs
// (applications, Homebrew formulae, orphans) with their controls, the test-mode notice, the
// message bar and the uninstall sheet.
class ProgramsContent : public QWidget
{
    Q_OBJECT

public:
    explicit ProgramsContent(ProgramsStore &store, QWidget *parent = nullptr);
    ~ProgramsContent() override;

    ProgramsTab tab() const { return m_tab; }
    void setTab(ProgramsTab tab);
    std::optional<QString> selection() const { return m_selection; }
    const QSet<QString> &orphanSelection() const { return m_orphanSelection; }
    UninstallSheet *sheet() const;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void storeChanged();
    void rebuildApps();
    void rebuildFormulae();
    void rebuildOrphans();
    void presentSheet();
    void updateSheetRunning();
    void confirmOrphans();

    ProgramsStore &m_store;
    ProgramsTab m_tab;
    QString m_query;
    std::optional<ProgramSource> m_sourceFilter;
    std::optional<QString> m_selection;
    std::optional<QString> m_formulaSelection;
    QSet<QString> m_orphanSelection;
    QList<OrphanGroup> m_shownOrphans;
    bool m_autoOpened = false;
    qsizetype m_appCount = -1;

    StatTile *m_appsTile = nullptr;
    StatTile *m_sizeTile = nullptr;
    StatTile *m_brewTile = nullptr;
    PermissionCard *m_fdaCard = nullptr;
    QButtonGroup *m_tabs = nullptr;
    QComboBox *m_source = nullptr;
    SearchField *m_search = nullptr;
    QPushButton *m_rescan = nullptr;
    QLabel *m_notice = nullptr;
    QStackedWidget *m_pages = nullptr;
    QTreeWidget *m_appsTable = nullptr;
    QPushButton *m_uninstall = nullptr;
    QTreeWidget *m_formulaeTable = nullptr;
    QLabel *m_formulaState = nullptr;
    QLabel *m_formulaCommand = nullptr;
    QTreeWidget *m_orphansTable = nullptr;
    QLabel *m_orphanTotal = nullptr;
    QPushButton *m_moveOrphans = nullptr;
    QWidget *m_messageBar = nullptr;
    QLabel *m_message = nullptr;
    QPointer<UninstallSheet> m_sheet;
};
