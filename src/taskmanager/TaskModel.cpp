#include "taskmanager/TaskModel.h"

#include "app/BrandArtwork.h"
#include "platform/Desktop.h"

TaskModel::TaskModel(ProcessTable &table, Desktop &desktop, QObject *parent)
    : ProcModel(table, parent), m_desktop(&desktop)
{
}

TaskModel::~TaskModel() = default;

std::map<qint32, QString> TaskModel::regularApplications()
{
    std::map<qint32, QString> apps;
    for (const RunningApplication &app : m_desktop->runningApplications()) {
        if (app.activationPolicy != ActivationPolicy::Regular)
            continue;
        apps[app.pid] = app.localizedName.value_or(QStringLiteral("?"));
        if (!m_icons.contains(app.pid) && !app.icon.isNull())
            m_icons.insert(app.pid, app.icon);
    }
    for (auto it = m_icons.begin(); it != m_icons.end();) {
        if (apps.count(it.key()))
            ++it;
        else
            it = m_icons.erase(it);
    }
    return apps;
}

void TaskModel::observeApplications(bool on)
{
    for (const QMetaObject::Connection &c : std::as_const(m_workspaceObservers))
        disconnect(c);
    m_workspaceObservers.clear();
    if (!on)
        return;
    m_workspaceObservers.append(
        connect(m_desktop, &Desktop::applicationLaunched, this, &TaskModel::invalidateApps));
    m_workspaceObservers.append(
        connect(m_desktop, &Desktop::applicationTerminated, this, &TaskModel::invalidateApps));
}

void TaskModel::endTask(qint32 pid, quint64 start)
{
    const auto n = node(pid);
    if (!n || n->isProtected || n->start != start)
        return;
    if (n->kind.type == ProcNode::Kind::Type::app && m_desktop->runningApplication(pid))
        m_desktop->terminateApplication(pid);
    else
        signalProcess(*n);
    refreshSoon();
}

void TaskModel::endTree(qint32 pid, quint64 start)
{
    const auto n = node(pid);
    if (!n || n->isProtected || n->start != start)
        return;
    const QList<ProcNode> members = flatten(*n);
    if (members.size() < 2) {
        endTask(pid, start);
        return;
    }
    for (qsizetype i = 0; i + 1 < members.size(); ++i) {
        const ProcNode &member = members.at(i);
        if (member.isProtected || member.id == selfPid())
            continue;
        signalProcess(member);
    }
    endTask(pid, start);
}

QImage TaskModel::icon(const ProcNode &node)
{
    switch (node.kind.type) {
    case ProcNode::Kind::Type::bundle: {
        const auto it = m_bundleIcons.constFind(node.kind.bundlePath);
        if (it != m_bundleIcons.constEnd())
            return *it;
        const QImage image = m_desktop->iconForFile(node.kind.bundlePath);
        m_bundleIcons.insert(node.kind.bundlePath, image);
        return image;
    }
    case ProcNode::Kind::Type::app: {
        QImage image = m_icons.value(node.id);
        // This program's own row: its mark, also where the desktop lists no icon for its window.
        if (image.isNull() && node.id == selfPid()) {
            static const QImage own = BrandArtwork::image(32);
            image = own;
        }
        return image;
    }
    case ProcNode::Kind::Type::dev:
    case ProcNode::Kind::Type::process:
        break;
    }
    return {};
}

