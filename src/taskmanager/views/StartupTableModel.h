#pragma once

#include "taskmanager/StartupRows.h"

#include <QAbstractTableModel>
#include <QImage>
#include <QStyledItemDelegate>
#include <functional>

// One row as the table draws it: the row with the icon and the impact's explanation the store
// gives for its item.
struct StartupTableRow
{
    StartupRow row;
    QImage icon;
    QString impactDetail;

    bool operator==(const StartupTableRow &o) const
    {
        return row == o.row && icon.cacheKey() == o.icon.cacheKey() && impactDetail == o.impactDetail;
    }
};

// The startup rows as a table of six columns. A list with the same ids in the same order
// updates cells in place; any other list resets the model and the tab restores the selection.
class StartupTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Role
    {
        RowIdRole = Qt::UserRole + 1
    };

    explicit StartupTableModel(QObject *parent = nullptr);

    // Returns whether the rows were replaced (a reset) rather than updated in place.
    bool setRows(const QList<StartupTableRow> &rows);
    const QList<StartupTableRow> &rows() const { return m_rows; }
    int rowOf(const QString &id) const; // -1 when not shown
    void setHome(const QString &home) { m_home = home; }

    // The monospaced system font at a size in points.
    static QFont monoFont(qreal points);
    static inline const QString missingProgramTip =
        QStringLiteral("Program bulunamadı — kaldırılmış bir uygulamanın artığı olabilir");

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QList<StartupTableRow> m_rows;
    QString m_home;
};

// Draws the name, state and impact cells; the missing-program marker has a help tag of its own.
class StartupCellDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit StartupCellDelegate(StartupTableModel &model, QObject *parent = nullptr);
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

    // Where the name cell puts the missing-program marker, relative to the cell.
    static QRectF markerRect(const QRectF &cell, const QString &name, const QFont &font);
    // The width the name cell needs to show the row's name whole.
    static int nameCellWidth(const StartupTableRow &row, const QFont &font);

private:
    StartupTableModel &m_model;
};
