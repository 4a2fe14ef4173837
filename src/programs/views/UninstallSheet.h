#pragma once

#include "programs/ProgramsStore.h"

#include <QDialog>
#include <QSet>

class QLabel;
class QPushButton;
class QTreeWidget;

// What an uninstall will move: the application, its leftovers to tick, and the section for the
// leftovers in system folders that need an administrator.
class UninstallSheet : public QDialog
{
    Q_OBJECT

public:
    UninstallSheet(ProgramsStore &store, const ProgramsStore::UninstallPlan &plan, QWidget *parent = nullptr);

    const QSet<QString> &selected() const { return m_selected; }
    QList<LeftoverItem> adminItems() const;
    QString shownCommand() const;
    // A running copy of the application at the plan's path keeps the move button disabled.
    void setRunning(bool running);

private:
    void refresh();
    void moveToTrash();

    ProgramsStore &m_store;
    ProgramsStore::UninstallPlan m_plan;
    QSet<QString> m_selected;
    bool m_working = false;
    bool m_running = false;
    QTreeWidget *m_items = nullptr;
    QLabel *m_total = nullptr;
    QLabel *m_lastCommand = nullptr;
    QPushButton *m_move = nullptr;
};
