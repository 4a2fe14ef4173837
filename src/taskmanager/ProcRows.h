#pragma once

#include "taskmanager/ProcNode.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

// One row of the processes table: a group row ("g:apps", "g:bg") or a process row ("p" + pid).
struct ProcRow
{
    QString id;
    int depth = 0;
    QString title;
    std::optional<ProcNode> node;
    int groupCount = 0;
    bool hasChildren = false;
    bool isExpanded = false;
    double cpu = 0;
    quint64 memory = 0;
    qint32 pidSort = 0;
    int portSort = 0;

    bool isGroup() const { return !node.has_value(); }
    bool isDev() const { return node && node->kind.type == ProcNode::Kind::Type::dev; }
    bool operator==(const ProcRow &o) const
    {
        return id == o.id && depth == o.depth && title == o.title && node == o.node &&
               groupCount == o.groupCount && hasChildren == o.hasChildren && isExpanded == o.isExpanded &&
               cpu == o.cpu && memory == o.memory && pidSort == o.pidSort && portSort == o.portSort;
    }
};

// The table's columns, in order; each sorts by one row field.
enum class ProcColumn
{
    name,
    pid,
    port,
    cpu,
    memory
};

// The part of the processes tab's state that decides which rows exist and in which order:
// expansion, search text and sort order. Pure computation over a snapshot.
class ProcRows
{
public:
    struct SortKey
    {
        ProcColumn column = ProcColumn::memory;
        bool ascending = false;
    };

    QSet<QString> expanded{QStringLiteral("g:apps"), QStringLiteral("g:bg")};
    QString query;
    QList<SortKey> sortOrder{SortKey{}};
    bool appliedDebugExpand = false;

    QList<ProcRow> rows(const QList<ProcNode> &apps, const QList<ProcNode> &background) const;
    void toggle(const QString &id);

    // The query trimmed of blanks and tabs and lower-cased, locale-independently.
    static QString prepare(const QString &query);
    static bool matches(const ProcNode &node, const QString &query);
    static QList<ProcNode> filter(const QList<ProcNode> &nodes, const QString &query);
    static std::optional<qint32> pid(const QString &rowID);
    static QString rowID(qint32 pid) { return QStringLiteral("p") + QString::number(pid); }

    // "--expand": the lower-cased pieces of the argument after the flag; nullopt without one.
    static std::optional<QStringList> parseDebugExpand(const QStringList &arguments);
    // Opens, once, the application trees named by `pieces` down to their developer tools.
    // Returns whether it acted.
    bool applyDebugExpand(const std::optional<QStringList> &pieces, const QList<ProcNode> &apps);
    bool expandDevChains(const ProcNode &node);

private:
    void appendRows(const QList<ProcNode> &nodes, int depth, bool isBackground, bool searching,
                    const QString &query, QList<ProcRow> &into) const;
    bool less(const ProcRow &a, const ProcRow &b) const;
};
