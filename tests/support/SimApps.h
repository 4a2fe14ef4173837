#pragma once

#include "platform/sim/SimDesktop.h"
#include "platform/sim/SimProcessTable.h"

#include <optional>

// An application of the simulated desktop, regular unless `policy` says otherwise.
inline SimDesktop::App simApp(qint32 pid, const QString &name, const std::optional<QString> &bundleID,
                              ActivationPolicy policy = ActivationPolicy::Regular)
{
    SimDesktop::App app;
    app.pid = pid;
    app.name = name;
    app.bundleID = bundleID;
    app.policy = policy;
    return app;
}

// A process of the simulated table, seen by its (possibly cut) name and its arguments.
inline SimProcessTable::Proc simProc(qint32 pid, const QString &name, const QStringList &args)
{
    SimProcessTable::Proc proc;
    proc.pid = pid;
    proc.name = name;
    proc.args = args;
    return proc;
}
