#include "taskmanager/views/StartupTableModel.h"

#include "taskmanager/views/ImpactLabel.h"
#include "taskmanager/views/StartupIcon.h"
#include "taskmanager/views/StateLabel.h"
#include "taskmanager/views/TableRows.h"
#include "ui/KitPaint.h"
#include "ui/Symbols.h"
#include "ui/SystemColor.h"

#include <QAbstractItemView>
#include <QFontDatabase>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>
#include <cmath>

namespace {

constexpr qreal startupCellInset = 6;
constexpr qreal startupNameGap = 6;
constexpr qreal startupMarkerPoints = 10;

} // namespace

StartupTableModel::StartupTableModel(QObject *parent) : QAbstractTableModel(parent) {}

QFont StartupTableModel::monoFont(qreal points)
{
    QFont f = KitPaint::font(points);
    f.setFamilies(QFontDatabase::systemFont(QFontDatabase::FixedFont).families());
    f.setStyleHint(QFont::Monospace);
    return f;
}

bool StartupTableModel::setRows(const QList<StartupTableRow> &rows)
{
    if (!sameRowIds(m_rows, rows, [](const StartupTableRow &r) { return r.row.id(); })) {
        beginResetModel();
        m_rows = rows;
        endResetModel();
        return true;
    }
    for (int i = 0; i < int(rows.size()); ++i) {
        if (rows.at(i) == m_rows.at(i))
            continue;
        m_rows[i] = rows.at(i);
        Q_EMIT dataChanged(index(i, 0), index(i, columnCount() - 1));
    }
    return false;
}

int StartupTableModel::rowOf(const QString &id) const
{
    for (int r = 0; r < int(m_rows.size()); ++r)
        if (m_rows.at(r).row.id() == id)
            return r;
    return -1;
}

int StartupTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int StartupTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(StartupRows::columns().size());
}

QVariant StartupTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_rows.size()))
        return {};
    const StartupTableRow &r = m_rows.at(index.row());
    const StartupItem &item = r.row.item;
    if (role == RowIdRole)
        return r.row.id();
    const auto column = StartupColumn(index.column());
    switch (column) {
    case StartupColumn::name:
        if (role == Qt::DisplayRole)
            return r.row.name;
        if (role == Qt::ToolTipRole)
            return item.label;
        break;
    case StartupColumn::kind:
        if (role == Qt::DisplayRole)
            return StartupKinds::rawValue(item.kind);
        if (role == Qt::ForegroundRole)
            return SystemColor::secondaryLabel();
        break;
    case StartupColumn::developer:
        if (role == Qt::DisplayRole)
            return StartupRows::developerCellText(r.row.developer);
        if (role == Qt::ForegroundRole)
            return SystemColor::secondaryLabel();
        break;
    case StartupColumn::state:
        if (role == Qt::DisplayRole)
            return StartupRows::stateCellText(item);
        break;
    case StartupColumn::impact:
        if (role == Qt::DisplayRole)
            return StartupImpacts::title(r.row.impact);
        if (role == Qt::ToolTipRole)
            return r.impactDetail;
        break;
    case StartupColumn::program:
        if (role == Qt::DisplayRole)
            return StartupRows::programCellText(StartupRows::programValue(item), m_home);
        if (role == Qt::ToolTipRole)
            return StartupRows::programValue(item);
        if (role == Qt::FontRole)
            return monoFont(11);
        if (role == Qt::ForegroundRole)
            return SystemColor::secondaryLabel();
        break;
    }
    return {};
}

QVariant StartupTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount())
        return {};
    if (role == Qt::DisplayRole)
        return StartupRows::title(StartupColumn(section));
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    return {};
}

StartupCellDelegate::StartupCellDelegate(StartupTableModel &model, QObject *parent)
    : QStyledItemDelegate(parent), m_model(model)
{
}

int StartupCellDelegate::nameCellWidth(const StartupTableRow &row, const QFont &font)
{
    qreal width = 2 * startupCellInset + StartupIcon::side + startupNameGap +
                  QFontMetricsF(font).horizontalAdvance(row.row.name) + 1;
    if (row.row.item.missingProgram)
        width += startupMarkerPoints + startupNameGap;
    return int(std::ceil(width));
}

QRectF StartupCellDelegate::markerRect(const QRectF &cell, const QString &name, const QFont &font)
{
    const qreal textLeft = cell.left() + startupCellInset + StartupIcon::side + startupNameGap;
    const qreal room = cell.right() - startupCellInset - startupMarkerPoints - startupNameGap - textLeft;
    const qreal textWidth = std::min(QFontMetricsF(font).horizontalAdvance(name), std::max<qreal>(0, room));
    return QRectF(textLeft + textWidth + startupNameGap, cell.center().y() - startupMarkerPoints / 2,
                  startupMarkerPoints, startupMarkerPoints);
}

void StartupCellDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                const QModelIndex &index) const
{
    const auto column = StartupColumn(index.column());
    if (column == StartupColumn::kind || column == StartupColumn::developer || column == StartupColumn::program) {
        QStyleOptionViewItem opt = option;
        opt.textElideMode = column == StartupColumn::program ? Qt::ElideMiddle : Qt::ElideRight;
        QStyledItemDelegate::paint(painter, opt, index);
        return;
    }
    // Background and selection as the style draws them, then the cell's own content.
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    opt.text.clear();
    const QWidget *widget = option.widget;
    QStyle *style = widget ? widget->style() : nullptr;
    if (style)
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
    if (index.row() >= int(m_model.rows().size()))
        return;
    const StartupTableRow &r = m_model.rows().at(index.row());
    const QRectF cell = QRectF(option.rect).adjusted(startupCellInset, 0, -startupCellInset, 0);
    const bool selected = option.state.testFlag(QStyle::State_Selected);
    const QColor text = selected ? option.palette.color(QPalette::HighlightedText) : SystemColor::label();
    painter->save();
    switch (column) {
    case StartupColumn::name: {
        StartupIcon::paint(*painter, QRectF(cell.left(), cell.top(), StartupIcon::side, cell.height()),
                           r.row.item.kind, r.icon);
        const bool missing = r.row.item.missingProgram;
        QRectF textRect = cell.adjusted(StartupIcon::side + startupNameGap, 0, 0, 0);
        if (missing)
            textRect.setRight(textRect.right() - startupMarkerPoints - startupNameGap);
        painter->setFont(option.font);
        painter->setPen(text);
        painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                          QFontMetricsF(option.font).elidedText(r.row.name, Qt::ElideRight, textRect.width()));
        if (missing) {
            const QRectF marker = markerRect(QRectF(option.rect), r.row.name, option.font);
            const QPixmap symbol =
                Symbols::pixmap(QStringLiteral("questionmark.folder"), SystemColor::orange(), startupMarkerPoints,
                                painter->device() ? painter->device()->devicePixelRatioF() : 1.0);
            painter->drawPixmap(marker.topLeft(), symbol);
        }
        break;
    }
    case StartupColumn::state:
        if (const QString shown = StartupRows::stateCellText(r.row.item); StartupRows::labelRefused(r.row.item)) {
            painter->setFont(option.font);
            painter->setPen(selected ? text : SystemColor::orange());
            painter->drawText(cell, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                              QFontMetricsF(option.font).elidedText(shown, Qt::ElideRight, cell.width()));
        } else {
            StateLabel::paint(*painter, cell, r.row.item.state, option.font, text, selected, shown);
        }
        break;
    case StartupColumn::impact:
        ImpactLabel::paint(*painter, cell, r.row.impact, selected ? text : QColor());
        break;
    default:
        break;
    }
    painter->restore();
}

bool StartupCellDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                                    const QModelIndex &index)
{
    if (event && view && index.isValid() && StartupColumn(index.column()) == StartupColumn::name &&
        index.row() < int(m_model.rows().size())) {
        const StartupTableRow &r = m_model.rows().at(index.row());
        if (r.row.item.missingProgram &&
            markerRect(QRectF(option.rect), r.row.name, option.font).adjusted(-2, -2, 2, 2).contains(event->pos())) {
            QToolTip::showText(event->globalPos(), StartupTableModel::missingProgramTip, view);
            return true;
        }
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}
