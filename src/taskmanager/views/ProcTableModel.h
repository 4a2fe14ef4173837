#pragma once

#include "taskmanager/ProcRows.h"
#include "taskmanager/views/ProcCells.h"

#include <QAbstractTableModel>
#include <QStyledItemDelegate>

class Defaults;
class TaskModel;

// The process rows as a table. A new list updates the shown rows in place: rows that went away
// are removed, those that stay are moved to their new places, new ones inserted and only the
// changed cells announced, so the view keeps its rows, selection and scroll between samples.
// Only a list naming a row twice resets the model, and the tab then puts selection and scroll
// position back.
class ProcTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Role
    {
        RowIdRole = Qt::UserRole + 1
    };

    static const QStringList &columnTitles();

    ProcTableModel(TaskModel &tasks, Defaults &defaults, QObject *parent = nullptr);

    // Returns whether the rows were replaced (a reset) rather than updated in place.
    bool setRows(const QList<ProcRow> &rows);
    const QList<ProcRow> &rows() const { return m_rows; }
    NameCell nameCell(int row) const;
    void setToggle(std::function<void(const QString &id)> toggle) { m_toggle = std::move(toggle); }
    void setSortIndicator(int column, bool ascending);
    // The active processors the per-core scale divides by, read once.
    double cores() const { return m_cores; }
    // The settings the CPU scale is read from at each paint.
    Defaults &defaults() const { return m_defaults; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    // Brings the shown rows to the ids of `rows` by removals, one reordering and insertions;
    // false (nothing changed) when either list names a row twice.
    bool moveRows(const QList<ProcRow> &rows);

    TaskModel &m_tasks;
    Defaults &m_defaults;
    double m_cores;
    QList<ProcRow> m_rows;
    std::function<void(const QString &)> m_toggle;
};

// Draws the name and CPU cells; a click on a chevron opens or closes its row.
class ProcCellDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit ProcCellDelegate(ProcTableModel &model, QObject *parent = nullptr);
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

private:
    ProcTableModel &m_model;
};
