#pragma once

#include "platform/sim/SimDesktop.h"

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
