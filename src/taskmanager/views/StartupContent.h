#pragma once

#include "taskmanager/StartupRows.h"
#include "taskmanager/StartupSettings.h"
#include "taskmanager/views/StartupImages.h"

#include <QWidget>
#include <optional>

class Desktop;
class Dialogs;
class Pasteboard;
class KitLabel;
class QComboBox;
class QMenu;
class QPushButton;
class QTableView;
class QToolButton;
class SearchField;
class StartupCellDelegate;
class StartupDetailBar;
class StartupStore;
class StartupTableModel;
class StatTile;
class Workspace;

// The startup tab: tiles, title with kind picker, search, refresh and menu, the table with its
// detail bar, and the result banner. It keeps only what the user is doing (search, filter,
// selection, sort, a pending confirmation); everything it shows comes from the store.
class StartupContent : public QWidget
{
    Q_OBJECT

public:
    // The answers of the question on disabling a startup item, by its buttons.
    enum class DisableAnswer
    {
        disable,
        cancel,
    };

    StartupContent(StartupStore &store, Workspace &workspace, Dialogs &dialogs, const Desktop &desktop,
                   Pasteboard &pasteboard, QWidget *parent = nullptr);
    ~StartupContent() override;

    QList<StartupRow> rows() const;
    int count(StartupKind kind) const;

    QString query() const { return m_query; }
    void setQuery(const QString &query);
    std::optional<StartupKind> kindFilter() const { return m_kindFilter; }
    void setKindFilter(std::optional<StartupKind> kind);
    const std::optional<QString> &selection() const { return m_selection; }
    void setSelection(const std::optional<QString> &id);
    const QList<StartupRows::SortKey> &sortOrder() const { return m_sortOrder; }
    void sortBy(StartupColumn column);

    // The selected item as the detail bar finds it in the store, or none.
    std::optional<StartupItem> selectedItem() const;
    // Asks, on the next turn of the event loop, whether to switch the item off.
    void requestDisable(const StartupItem &item);
    const std::optional<StartupItem> &pending() const { return m_pending; }
    static QString confirmTitle(const QString &name);
    QString confirmMessage(const StartupItem &item) const;

    // The menu for a row; empty when the id names no item.
    QMenu *buildContextMenu(const QString &id, QWidget *parent);
    // A double-click: reveals the plist, else the helper; nothing for neither.
    void activate(const QString &id);

    // The text after the first "--startup-select", read once per process.
    static const std::optional<QString> &selectArgument();
    // Tests pose as a launch with (or without) the flag.
    void setSelectArgument(const std::optional<QString> &value) { m_selectArgument = value; }

    QTableView *table() const { return m_table; }
    StartupTableModel *tableModel() const { return m_model; }
    StartupDetailBar *detailBar() const { return m_detailBar; }
    // The text over the table, or "" when none is shown.
    QString overlayText() const;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildTiles();
    QWidget *buildTitleBar();
    QWidget *buildControls();
    QToolButton *buildMoreButton();
    QWidget *buildNotice();
    QWidget *buildPanel();
    QTableView *buildTable();
    void sizeColumns();
    // Widths by what the rows show and the table's width; only when either changed, so a column
    // the user dragged stays until then.
    void layoutColumns();
    void buildOverlay();
    QWidget *buildBanner();
    void wire();
    void onStoreChanged();
    void refresh();
    void refreshTiles();
    void refreshOverlay();
    void refreshDetail();
    // Whether the selected row shows in the table's first `height` pixels; and keeping it in sight.
    bool selectionInSight(int height) const;
    void showSelection();
    void confirmPending();
    void showContextMenu(const QPoint &pos);
    std::optional<StartupItem> itemWithId(const QString &id) const;

    StartupStore &m_store;
    Workspace &m_workspace;
    Dialogs &m_dialogs;
    Pasteboard &m_pasteboard;
    StartupImages m_images;
    QString m_query;
    std::optional<StartupKind> m_kindFilter;
    std::optional<QString> m_selection;
    QList<StartupRows::SortKey> m_sortOrder = StartupRows::defaultOrder();
    std::optional<StartupItem> m_pending;
    bool m_debugSelected = false;
    std::optional<QString> m_selectArgument;
    QList<StartupItem> m_seenItems;
    StartupSettings m_settings;
    bool m_scrollToSelection = false; // once, for the row the launch argument chose
    bool m_restoring = false;
    QList<int> m_columnsLaidFor; // the table width, then the wanted widths, of the last layout

    StatTile *m_totalTile;
    StatTile *m_runningTile;
    StatTile *m_highTile;
    QComboBox *m_kindPicker;
    SearchField *m_search;
    QPushButton *m_refresh;
    QToolButton *m_more;
    QAction *m_legacyAction;
    KitLabel *m_notice;
    QTableView *m_table;
    StartupTableModel *m_model;
    StartupCellDelegate *m_delegate;
    QWidget *m_overlay;
    KitLabel *m_overlayText;
    QWidget *m_overlayBusy;
    StartupDetailBar *m_detailBar;
    QWidget *m_banner;
    KitLabel *m_bannerText;
};
