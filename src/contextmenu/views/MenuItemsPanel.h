#pragma once

#include "shared/ContextMenuConfig.h"
#include "ui/Panel.h"

class ContextMenuStore;
class QComboBox;
class QListWidget;
class SettingRow;
class Switch;

// The eight items of the Finder menu with their switches, in menu order (drag a row, or use its
// context menu, to move it), the terminal of the terminal item and the rename switch.
class MenuItemsPanel : public Panel
{
    Q_OBJECT

public:
    explicit MenuItemsPanel(ContextMenuStore &store, int rowHeight = 46, QWidget *parent = nullptr);

    void refresh();
    // The list's move: source offsets and a destination counted before the move.
    void moveRows(const std::vector<int> &offsets, int destination);
    void moveRow(ContextMenuItemKind kind, int step);

    QListWidget *list() const { return m_list; }
    QComboBox *terminalPicker() const { return m_terminal; }
    Switch *renameSwitch() const { return m_rename; }
    SettingRow *renameRow() const { return m_renameRow; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void rebuildRows();
    // Each row as high as its explanation needs at the list's width (two lines where narrow).
    void fitRowHeights();
    void chooseTerminal(int index);

    ContextMenuStore &m_store;
    int m_rowHeight;
    QListWidget *m_list;
    QComboBox *m_terminal;
    Switch *m_rename;
    SettingRow *m_terminalRow;
    SettingRow *m_renameRow;
    QString m_rowsShown; // what the rows were last built from
    bool m_rebuilding = false;
};
