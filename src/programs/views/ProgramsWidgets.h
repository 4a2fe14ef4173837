#pragma once

#include "programs/ProgramsPageModel.h"

#include <QColor>
#include <QWidget>

class Pasteboard;
class KitLabel;
class QLabel;
class QPushButton;
class QTimer;
class QTreeView;
class QTreeWidget;
class QTreeWidgetItem;
class QVBoxLayout;
class Workspace;

// Small pieces the programs page, its tabs and the uninstall sheet share.
namespace ProgramsWidgets {

// A symbol as a fixed-size picture.
QLabel *symbol(const QString &name, const QColor &color, qreal points, QWidget *parent = nullptr);
// A button that shows only a symbol; borderless unless asked otherwise.
QPushButton *symbolButton(const QString &name, const QString &toolTip, qreal points = 13,
                          bool borderless = true, QWidget *parent = nullptr);
// The kit's standard push button, whose disabled state shows in a fainter text.
QPushButton *button(const QString &title, QWidget *parent = nullptr);
// A kit text: size, tone, weight.
KitLabel *text(const QString &text, qreal points, bool secondary = false, QWidget *parent = nullptr);
// A hairline across the whole width.
QWidget *divider(QWidget *parent = nullptr);
// The tables of the tabs: one selected row, no frame of their own, header sections that sort.
void styleTable(QTreeView *view);
QFont monoFont(qreal points);
// Each column at its ideal width, or wider when its title (and sort mark) needs it.
void sizeColumns(QTreeView *view, const QList<int> &ideals);
// The same, kept as the table's width changes: while the first (stretching) column would get less
// than `nameRoom`, the others give up width toward their minimum (never below their title's), so a
// narrow window cuts the names last.
class ColumnFitter;
ColumnFitter *fitColumns(QTreeView *view, const QList<int> &mins, const QList<int> &ideals, int nameRoom);
// A column's ideal width and the names' room from now on (their texts grew or shrank); the columns
// are fitted again.
void setIdealWidth(ColumnFitter *fitter, int column, int width, int nameRoom);
// Horizontal padding of the tabs' bottom bars (Spacing::m - 4) and their vertical one.
constexpr int barSide = 12;

} // namespace ProgramsWidgets

// What a row or a notice does with the desktop: nothing is reported back.
namespace ProgramActions {
// Clears the pasteboard and writes the text as plain text.
void copyStringToPasteboard(Pasteboard &pasteboard, const QString &text);
// "brew uninstall --cask TOKEN" on the pasteboard.
void copyCaskUninstallCommand(Pasteboard &pasteboard, const QString &token);
void openApplication(Workspace &workspace, const QString &path);
void revealInFinder(Workspace &workspace, const QString &path);
} // namespace ProgramActions

// A small indeterminate progress indicator: an arc turning while it is shown.
class ProgramsSpinner : public QWidget
{
    Q_OBJECT

public:
    explicit ProgramsSpinner(QWidget *parent = nullptr);
    QSize sizeHint() const override { return {16, 16}; }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QTimer *m_timer;
    int m_angle = 0;
};

// What lies centred over a table: nothing, a text (plain or orange) or a labelled spinner.
class TableOverlay : public QWidget
{
    Q_OBJECT

public:
    // Placed over `view`'s viewport and kept centred on it.
    explicit TableOverlay(QWidget *view);
    void set(const ProgramsPageModel::Overlay &overlay);
    const ProgramsPageModel::Overlay &overlay() const { return m_overlay; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void place();

    QWidget *m_view;
    ProgramsSpinner *m_spinner;
    KitLabel *m_label;
    ProgramsPageModel::Overlay m_overlay;
};

// The rounded frame a tab's table and bar lie in: filled, clipped by its border.
class ProgramsTabFrame : public QWidget
{
    Q_OBJECT

public:
    explicit ProgramsTabFrame(QWidget *parent = nullptr);

    // The frame's column (no spacing) with the table on top, taking the free height.
    QTreeWidget *addTable(const QString &name, const QStringList &titles);
    QVBoxLayout *column() const { return m_column; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QVBoxLayout *m_column;
};

// Fills a tab's table with one row per id (kept under Qt::UserRole of the first column). When
// the same ids stand in the same order the items stay and only their values change, so the
// view keeps its current row and scroll position while sizes arrive; otherwise the rows are
// built anew and the scroll position is put back.
class TableRowSync
{
public:
    TableRowSync(QTreeWidget *table, const QStringList &ids);
    // True for items just made: set what never changes.
    bool isNew() const { return m_new; }
    QTreeWidgetItem *item(int row);
    // Makes the row with this id current, when it is shown.
    void finish(const std::optional<QString> &selected);

private:
    QTreeWidget *m_table;
    QStringList m_ids;
    int m_scroll;
    bool m_new;
};
