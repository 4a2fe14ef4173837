#pragma once

#include "taskmanager/ProcRows.h"

#include <QWidget>
#include <optional>

class Defaults;
class Dialogs;
class Pasteboard;
class KitLabel;
class ProcCellDelegate;
class ProcIconView;
class ProcTableModel;
class QLabel;
class QMenu;
class QPushButton;
class QTableView;
class SearchField;
class StatTile;
class TaskModel;
class Workspace;

// The processes tab: tiles, title row with search, the process table and the action bar for
// the selected process. It shows what the model publishes and never samples by itself.
class TaskManagerContent : public QWidget
{
    Q_OBJECT

public:
    // The answers of the question on ending a process tree, by its buttons.
    enum class TreeAnswer
    {
        endTree,
        cancel,
    };

    TaskManagerContent(TaskModel &tasks, Workspace &workspace, Dialogs &dialogs, Pasteboard &pasteboard,
                       Defaults &defaults, QWidget *parent = nullptr);
    ~TaskManagerContent() override;

    ProcRows &rowState() { return m_rows; }
    QList<ProcRow> currentRows() const;
    // Recomputes the rows and everything that follows the snapshot.
    void refresh();

    std::optional<QString> selection() const { return m_selection; }
    void setSelection(const std::optional<QString> &rowID);
    std::optional<ProcNode> selectedNode() const;
    void sortBy(ProcColumn column);

    // The menu for the row with this id; empty for groups and processes no longer shown.
    QMenu *buildContextMenu(const QString &rowID, QWidget *parent);
    // Asks, on the next turn of the event loop, whether to end the node's tree. The node (and
    // its start time) is kept while the question is open.
    void requestTree(const ProcNode &node);
    const std::optional<ProcNode> &pendingTree() const { return m_pendingTree; }
    static QString treeTitle(const ProcNode &node);
    void openLocalhost(quint16 port);

    // "--expand" of the launch arguments, read once per process.
    static const std::optional<QStringList> &debugExpand();

    ProcTableModel *tableModel() const { return m_model; }
    QTableView *table() const { return m_table; }
    // The line over the table when a search leaves no row; "" when none is shown.
    QString overlayText() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refreshOverlay();
    void onSnapshot();
    void refreshTiles();
    void refreshActionBar();
    void confirmTree();
    void showContextMenu(const QPoint &pos);

    TaskModel &m_tasks;
    Workspace &m_workspace;
    Dialogs &m_dialogs;
    Pasteboard &m_pasteboard;
    ProcRows m_rows;
    std::optional<QString> m_selection;
    std::optional<ProcNode> m_pendingTree;
    StatTile *m_memoryTile;
    StatTile *m_cpuTile;
    StatTile *m_countTile;
    SearchField *m_search;
    QTableView *m_table;
    ProcTableModel *m_model;
    ProcCellDelegate *m_delegate;
    QWidget *m_hint;
    QWidget *m_selected;
    ProcIconView *m_icon;
    KitLabel *m_name;
    QLabel *m_detail;
    QPushButton *m_endTree;
    QPushButton *m_endTask;
    KitLabel *m_overlay;
    bool m_restoring = false;
};
