#include "taskmanager/ProcNode.h"

#include "taskmanager/ProcModel.h"

#include <algorithm>
#include <cmath>

bool ProcNode::Kind::operator==(const Kind &other) const
{
    if (type != other.type)
        return false;
    if (type == Type::dev)
        return dev == other.dev;
    if (type == Type::bundle)
        return bundlePath == other.bundlePath;
    return true;
}

QString ProcNode::Kind::debugName() const
{
    switch (type) {
    case Type::dev:
        return QStringLiteral("dev:") + DevKinds::rawValue(dev);
    case Type::bundle:
        return QStringLiteral("bundle");
    case Type::app:
        return QStringLiteral("app");
    case Type::process:
        break;
    }
    return QStringLiteral("process");
}

namespace {

bool sameNodes(const QList<ProcNode> &a, const QList<ProcNode> &b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
}

} // namespace

bool ProcNode::operator==(const ProcNode &o) const
{
    return id == o.id && name == o.name && project == o.project && command == o.command && cwd == o.cwd &&
           kind == o.kind && cpu == o.cpu && memory == o.memory && ports == o.ports &&
           isProtected == o.isProtected && sameNodes(children, o.children) && start == o.start;
}

bool ProcSnapshot::operator==(const ProcSnapshot &o) const
{
    return sameNodes(apps, o.apps) && sameNodes(background, o.background) && processCount == o.processCount &&
           totalCPU == o.totalCPU;
}

int ProcNode::descendantCount() const
{
    int count = 0;
    for (const ProcNode &child : children)
        count += 1 + child.descendantCount();
    return count;
}

ProcNode ProcNode::rounded() const
{
    ProcNode copy = *this;
    copy.round();
    return copy;
}

void ProcNode::round()
{
    cpu = std::round(cpu * 10) / 10; // std::round takes halves away from zero
    memory = ProcModel::roundMemory(memory);
    for (ProcNode &child : children)
        child.round();
}
