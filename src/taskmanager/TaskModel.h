#pragma once

#include "taskmanager/ProcModel.h"

#include <QHash>
#include <QImage>
#include <QMetaObject>

class Desktop;

// The task manager's process model on a desktop: its applications head the trees, with their
// icons, and an application is ended through the desktop.
class TaskModel : public ProcModel
{
    Q_OBJECT

public:
    // Neither the table nor the desktop is owned.
    TaskModel(ProcessTable &table, Desktop &desktop, QObject *parent = nullptr);
    ~TaskModel() override;

    // `start` is the start time of the process as the caller saw it (ProcNode::start): nothing
    // happens when the id now names another process.
    void endTask(qint32 pid, quint64 start);
    void endTree(qint32 pid, quint64 start);
    QImage icon(const ProcNode &node);

protected:
    std::map<qint32, QString> regularApplications() override;
    void observeApplications(bool on) override;

private:
    Desktop *m_desktop;
    QHash<qint32, QImage> m_icons;
    QHash<QString, QImage> m_bundleIcons;
    QList<QMetaObject::Connection> m_workspaceObservers;
};
