#pragma once

#include "platform/sim/SimProcessTable.h"
#include "taskmanager/ProcNode.h"

namespace ProcFixtures {

constexpr quint32 me = 501;

// A process of the fake table, named after its executable, 10 MB resident.
inline SimProcessTable::Proc proc(qint32 pid, qint32 ppid, const QString &path, quint32 uid = me)
{
    SimProcessTable::Proc p;
    p.pid = pid;
    p.ppid = ppid;
    p.uid = uid;
    p.start = 1000 + quint64(pid);
    p.path = path;
    p.name = path.section(u'/', -1).left(15);
    p.memory = 10 * 1048576;
    return p;
}

inline QList<qint32> ids(const QList<ProcNode> &nodes)
{
    QList<qint32> out;
    for (const ProcNode &n : nodes)
        out << n.id;
    return out;
}

} // namespace ProcFixtures
