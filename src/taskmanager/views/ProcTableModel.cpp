#include "taskmanager/views/ProcTableModel.h"

#include "taskmanager/CPUScale.h"
#include "taskmanager/TaskModel.h"
#include "taskmanager/views/TableRows.h"
#include "ui/FormatMemory.h"
#include "ui/KitPaint.h"
#include "ui/SystemColor.h"

#include <QFontDatabase>
#include <QHash>
#include <QSet>
#include <algorithm>
#include <iterator>
#include <utility>
#include <QMouseEvent>
#include <QPainter>

namespace {

enum ProcTableColumn
{
    nameColumn,
    pidColumn,
    portColumn,
    cpuColumn,
    memoryColumn
};

} // namespace

const QStringList &ProcTableModel::columnTitles()
{
    static const QStringList titles{QStringLiteral("Ad"), QStringLiteral("PID"), QStringLiteral("Port"),
                                    QStringLiteral("İşlemci"), QStringLiteral("Bellek")};
    return titles;
}

ProcTableModel::ProcTableModel(TaskModel &tasks, Defaults &defaults, QObject *parent)
    : QAbstractTableModel(parent), m_tasks(tasks), m_defaults(defaults),
      m_cores(std::max(1, tasks.onlineCPUs()))
{
}

bool ProcTableModel::setRows(const QList<ProcRow> &rows)
{
    if (!sameRowIds(m_rows, rows, [](const ProcRow &r) -> const QString & { return r.id; }) && !moveRows(rows)) {
        beginResetModel();
        m_rows = rows;
        endResetModel();
        return true;
    }
    auto ports = [](const ProcRow &r) { return r.node && !r.isGroup() ? r.node->ports : QList<quint16>(); };
    for (int i = 0; i < int(rows.size()); ++i) {
        if (rows.at(i) == m_rows.at(i))
            continue;
        const NameCell before = nameCell(i);
        const ProcRow old = std::exchange(m_rows[i], rows.at(i));
        const ProcRow &now = m_rows.at(i);
        // Only the cells that show something else repaint: most samples move a CPU or memory
        // figure and nothing more.
        const bool group = old.isGroup() != now.isGroup();
        const bool changed[] = {!(nameCell(i) == before), group || old.pidSort != now.pidSort,
                                group || ports(old) != ports(now), group || old.cpu != now.cpu,
                                group || old.memory != now.memory};
        const auto first = std::find(std::begin(changed), std::end(changed), true);
        if (first == std::end(changed))
            continue;
        const auto last = std::find(std::rbegin(changed), std::rend(changed), true);
        Q_EMIT dataChanged(index(i, int(first - std::begin(changed))),
                           index(i, int(std::rend(changed) - last) - 1));
    }
    return false;
}

bool ProcTableModel::moveRows(const QList<ProcRow> &rows)
{
    QHash<QString, int> target;
    target.reserve(rows.size());
    for (int i = 0; i < int(rows.size()); ++i) {
        if (target.contains(rows.at(i).id))
            return false; // the same id twice: only a reset can show that
        target.insert(rows.at(i).id, i);
    }
    QSet<QString> shown;
    shown.reserve(m_rows.size());
    for (const ProcRow &row : std::as_const(m_rows))
        shown.insert(row.id);
    if (shown.size() != m_rows.size())
        return false;

    // Rows that went away, in runs from the bottom, so the rows above keep their numbers.
    for (int end = int(m_rows.size()) - 1; end >= 0;) {
        if (target.contains(m_rows.at(end).id)) {
            --end;
            continue;
        }
        int begin = end;
        while (begin > 0 && !target.contains(m_rows.at(begin - 1).id))
            --begin;
        beginRemoveRows({}, begin, end);
        m_rows.remove(begin, end - begin + 1);
        endRemoveRows();
        end = begin - 1;
    }

    // The rows that stay, in their new order: the view's rows and selection follow them.
    const bool ordered = std::is_sorted(m_rows.cbegin(), m_rows.cend(), [&target](const ProcRow &a, const ProcRow &b) {
        return target.value(a.id) < target.value(b.id);
    });
    if (!ordered) {
        Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
        QList<ProcRow> sorted = m_rows;
        std::sort(sorted.begin(), sorted.end(),
                  [&target](const ProcRow &a, const ProcRow &b) { return target.value(a.id) < target.value(b.id); });
        QHash<QString, int> place;
        for (int i = 0; i < int(sorted.size()); ++i)
            place.insert(sorted.at(i).id, i);
        const QModelIndexList before = persistentIndexList();
        QModelIndexList after;
        for (const QModelIndex &old : before)
            after << index(place.value(m_rows.at(old.row()).id), old.column());
        m_rows = std::move(sorted);
        changePersistentIndexList(before, after);
        Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    }

    // New rows, in runs, at their places.
    for (int at = 0; at < int(rows.size());) {
        if (shown.contains(rows.at(at).id)) {
            ++at;
            continue;
        }
        int end = at;
        while (end + 1 < int(rows.size()) && !shown.contains(rows.at(end + 1).id))
            ++end;
        beginInsertRows({}, at, end);
        for (int i = at; i <= end; ++i)
            m_rows.insert(i, rows.at(i));
        endInsertRows();
        at = end + 1;
    }
    return true;
}

NameCell ProcTableModel::nameCell(int row) const
{
    const ProcRow &r = m_rows.at(row);
    NameCell cell;
    cell.id = r.id;
    cell.depth = r.depth;
    cell.title = r.title;
    cell.isGroup = r.isGroup();
    cell.groupCount = r.groupCount;
    cell.hasChildren = r.hasChildren;
    cell.isExpanded = r.isExpanded;
    if (r.node) {
        cell.project = r.node->project;
        cell.kind = r.node->kind;
        cell.isProtected = r.node->isProtected;
        cell.icon = m_tasks.icon(*r.node);
    }
    const QString id = r.id;
    cell.toggle = [this, id] {
        if (m_toggle)
            m_toggle(id);
    };
    return cell;
}

void ProcTableModel::setSortIndicator(int, bool) {}

int ProcTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int ProcTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 5;
}

QVariant ProcTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const ProcRow &r = m_rows.at(index.row());
    if (role == RowIdRole)
        return r.id;
    switch (index.column()) {
    case nameColumn:
        if (role == Qt::DisplayRole)
            return r.title;
        if (role == Qt::ToolTipRole && r.node && r.node->isProtected)
            return NameCell::protectedTip;
        break;
    case pidColumn:
        if (role == Qt::DisplayRole)
            return r.isGroup() ? QString() : QString::number(r.pidSort);
        if (role == Qt::ForegroundRole)
            return SystemColor::secondaryLabel();
        break;
    case portColumn: {
        if (r.isGroup() || !r.node || r.node->ports.isEmpty())
            return role == Qt::DisplayRole ? QVariant(QString()) : QVariant();
        const PortCell cell = PortCell::make(r.node->ports);
        if (role == Qt::DisplayRole)
            return cell.text;
        if (role == Qt::ToolTipRole)
            return cell.toolTip;
        if (role == Qt::ForegroundRole)
            return SystemColor::accent();
        if (role == Qt::FontRole) {
            QFont mono = KitPaint::font(11, QFont::Medium);
            mono.setFamily(QFontDatabase::systemFont(QFontDatabase::FixedFont).family());
            return mono;
        }
        break;
    }
    case cpuColumn:
        if (role == Qt::DisplayRole)
            return CpuCell::make(r.cpu, CPUScales::isPerCore(m_defaults), m_cores).text;
        break;
    case memoryColumn:
        if (role == Qt::DisplayRole)
            return formatMemoryBytes(r.memory);
        break;
    default:
        break;
    }
    if (role == Qt::FontRole && r.isGroup() &&
        (index.column() == cpuColumn || index.column() == memoryColumn)) {
        return KitPaint::font(12, QFont::DemiBold);
    }
    if (role == Qt::TextAlignmentRole && index.column() != nameColumn)
        return int(Qt::AlignVCenter | Qt::AlignLeft);
    return {};
}

QVariant ProcTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= 5)
        return {};
    if (role == Qt::DisplayRole)
        return columnTitles().at(section);
    // Leading, as every table of the page kit (the style would centre them).
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    return {};
}

ProcCellDelegate::ProcCellDelegate(ProcTableModel &model, QObject *parent)
    : QStyledItemDelegate(parent), m_model(model)
{
}

void ProcCellDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                             const QModelIndex &index) const
{
    if (index.column() != nameColumn && index.column() != cpuColumn) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    // Background and selection as the style draws them, then our content.
    QStyleOptionViewItem plain = option;
    initStyleOption(&plain, index);
    plain.text.clear();
    QStyle *style = plain.widget ? plain.widget->style() : nullptr;
    if (style)
        style->drawControl(QStyle::CE_ItemViewItem, &plain, painter, plain.widget);
    if (index.column() == nameColumn) {
        m_model.nameCell(index.row()).paint(*painter, option.rect, option.font);
        return;
    }
    const ProcRow &r = m_model.rows().at(index.row());
    const CpuCell cell = CpuCell::make(r.cpu, CPUScales::isPerCore(m_model.defaults()), m_model.cores());
    const QRectF rect = QRectF(option.rect).adjusted(4, 0, -4, 0);
    UsageBar::paint(*painter, rect, cell.fraction, cell.tint);
    QFont font = option.font;
    if (r.isGroup())
        font.setWeight(QFont::DemiBold);
    painter->save();
    painter->setFont(font);
    painter->setPen(SystemColor::label());
    painter->drawText(rect.adjusted(UsageBar::width + 8, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft,
                      cell.text);
    painter->restore();
}

QSize ProcCellDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    size.setHeight(std::max(size.height(), 24));
    return size;
}

bool ProcCellDelegate::editorEvent(QEvent *event, QAbstractItemModel *model,
                                   const QStyleOptionViewItem &option, const QModelIndex &index)
{
    if (index.column() == nameColumn && event->type() == QEvent::MouseButtonPress) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        const NameCell cell = m_model.nameCell(index.row());
        if (mouse->button() == Qt::LeftButton && cell.hasChildren &&
            cell.chevronRect(option.rect).contains(mouse->position())) {
            cell.toggle();
            return true;
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}
