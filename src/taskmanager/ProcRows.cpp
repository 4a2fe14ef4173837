#include "taskmanager/ProcRows.h"

#include "taskmanager/DecimalInt32.h"
#include "taskmanager/TaskManagerFlags.h"

#include <QSet>
#include <algorithm>

namespace {

int compareRows(const ProcRow &a, const ProcRow &b, ProcColumn column)
{
    auto cmp = [](const auto &x, const auto &y) { return x < y ? -1 : (y < x ? 1 : 0); };
    switch (column) {
    case ProcColumn::name:
        return a.title.compare(b.title, Qt::CaseSensitive) < 0 ? -1 : (a.title == b.title ? 0 : 1);
    case ProcColumn::pid:
        return cmp(a.pidSort, b.pidSort);
    case ProcColumn::port:
        return cmp(a.portSort, b.portSort);
    case ProcColumn::cpu:
        return cmp(a.cpu, b.cpu);
    case ProcColumn::memory:
        break;
    }
    return cmp(a.memory, b.memory);
}

} // namespace

QString ProcRows::prepare(const QString &query)
{
    qsizetype begin = 0;
    qsizetype end = query.size();
    auto blank = [](QChar c) { return c == u' ' || c == u'\t' || (c.isSpace() && c != u'\n' && c != u'\r'); };
    while (begin < end && blank(query.at(begin)))
        ++begin;
    while (end > begin && blank(query.at(end - 1)))
        --end;
    return query.mid(begin, end - begin).toLower();
}

bool ProcRows::matches(const ProcNode &node, const QString &query)
{
    if (node.name.toLower().contains(query))
        return true;
    if (node.command && node.command->toLower().contains(query))
        return true;
    if (node.project && node.project->toLower().contains(query))
        return true;
    if (QString::number(node.id) == query)
        return true;
    QString port = query;
    while (port.startsWith(u':'))
        port.remove(0, 1);
    while (port.endsWith(u':'))
        port.chop(1);
    for (quint16 p : node.ports)
        if (QString::number(p).startsWith(port))
            return true;
    return false;
}

QList<ProcNode> ProcRows::filter(const QList<ProcNode> &nodes, const QString &query)
{
    QList<ProcNode> kept;
    for (const ProcNode &node : nodes) {
        if (matches(node, query)) {
            kept.append(node);
            continue;
        }
        QList<ProcNode> children = filter(node.children, query);
        if (children.isEmpty())
            continue;
        ProcNode copy = node;
        copy.children = std::move(children);
        kept.append(std::move(copy));
    }
    return kept;
}

std::optional<qint32> ProcRows::pid(const QString &rowID)
{
    if (!rowID.startsWith(u'p'))
        return std::nullopt;
    return parseDecimalInt32(QStringView(rowID).mid(1));
}

void ProcRows::toggle(const QString &id)
{
    if (!expanded.remove(id))
        expanded.insert(id);
}

bool ProcRows::less(const ProcRow &a, const ProcRow &b) const
{
    for (const SortKey &key : sortOrder) {
        const int c = compareRows(a, b, key.column);
        if (c != 0)
            return key.ascending ? c < 0 : c > 0;
    }
    return false;
}

namespace {

void procRowsCollectDescendants(const ProcNode &node, QSet<qint32> &into)
{
    for (const ProcNode &child : node.children) {
        into.insert(child.id);
        procRowsCollectDescendants(child, into);
    }
}

} // namespace

QList<ProcRow> ProcRows::rows(const QList<ProcNode> &apps, const QList<ProcNode> &background) const
{
    const QString prepared = prepare(query);
    const bool searching = !prepared.isEmpty();
    QList<ProcRow> out;
    const struct
    {
        const char16_t *id;
        const char16_t *title;
        const QList<ProcNode> &list;
    } groups[] = {{u"g:apps", u"Uygulamalar", apps}, {u"g:bg", u"Arka plan işlemleri", background}};
    for (const auto &group : groups) {
        const QList<ProcNode> nodes = searching ? filter(group.list, prepared) : group.list;
        if (searching && nodes.isEmpty())
            continue;
        ProcRow row;
        row.id = QString::fromUtf16(group.id);
        row.title = QString::fromUtf16(group.title);
        row.groupCount = int(nodes.size());
        row.hasChildren = !nodes.isEmpty();
        row.isExpanded = expanded.contains(row.id) || searching;
        // An application another one started is also in its parent's tree: counted there.
        QSet<qint32> inner;
        for (const ProcNode &n : nodes)
            procRowsCollectDescendants(n, inner);
        for (const ProcNode &n : nodes) {
            if (inner.contains(n.id))
                continue;
            row.cpu += n.cpu;
            row.memory += n.memory;
        }
        const bool isBackground = row.id == QStringLiteral("g:bg");
        const bool open = row.isExpanded;
        out.append(std::move(row));
        if (open)
            appendRows(nodes, 1, isBackground, searching, prepared, out);
    }
    return out;
}

void ProcRows::appendRows(const QList<ProcNode> &nodes, int depth, bool isBackground, bool searching,
                          const QString &query, QList<ProcRow> &into) const
{
    QList<ProcRow> level;
    level.reserve(nodes.size());
    for (const ProcNode &n : nodes) {
        ProcRow row;
        row.id = rowID(n.id);
        row.depth = depth;
        row.title = n.name;
        row.hasChildren = !n.children.isEmpty();
        row.isExpanded = row.hasChildren && (expanded.contains(row.id) || (searching && !matches(n, query)));
        row.cpu = n.cpu;
        row.memory = n.memory;
        row.pidSort = n.id;
        row.portSort = n.ports.isEmpty() ? 0 : n.ports.first();
        row.node = n;
        level.append(std::move(row));
    }
    std::stable_sort(level.begin(), level.end(),
                     [this](const ProcRow &a, const ProcRow &b) { return less(a, b); });
    if (isBackground)
        std::stable_partition(level.begin(), level.end(), [](const ProcRow &r) { return r.isDev(); });
    for (ProcRow &row : level) {
        const bool open = row.isExpanded;
        const QList<ProcNode> children = open ? row.node->children : QList<ProcNode>();
        into.append(std::move(row));
        if (open)
            appendRows(children, depth + 1, false, searching, query, into);
    }
}

std::optional<QStringList> ProcRows::parseDebugExpand(const QStringList &arguments)
{
    const qsizetype at = arguments.indexOf(TaskManagerFlags::expand.text());
    if (at < 0 || at + 1 >= arguments.size())
        return std::nullopt;
    QStringList pieces;
    for (const QString &piece : arguments.at(at + 1).split(u',', Qt::SkipEmptyParts))
        pieces.append(piece.toLower());
    return pieces;
}

bool ProcRows::applyDebugExpand(const std::optional<QStringList> &pieces, const QList<ProcNode> &apps)
{
    if (!pieces || appliedDebugExpand || apps.isEmpty())
        return false;
    appliedDebugExpand = true;
    for (const ProcNode &root : apps) {
        const QString name = root.name.toLower();
        const bool named = std::any_of(pieces->begin(), pieces->end(),
                                       [&name](const QString &piece) { return name.contains(piece); });
        if (!named)
            continue;
        expanded.insert(rowID(root.id));
        expandDevChains(root);
    }
    return true;
}

bool ProcRows::expandDevChains(const ProcNode &node)
{
    bool found = node.kind.type == ProcNode::Kind::Type::dev;
    for (const ProcNode &child : node.children)
        found = expandDevChains(child) || found;
    if (found)
        expanded.insert(rowID(node.id));
    return found;
}
