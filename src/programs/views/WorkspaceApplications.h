#pragma once

#include "platform/Workspace.h"
#include "programs/InstalledApplications.h"

// The installed applications as the windowed program's workspace knows them.
class WorkspaceApplications final : public InstalledApplications
{
public:
    explicit WorkspaceApplications(const Workspace &workspace) : m_workspace(workspace) {}
    bool has(const QString &bundleID) const override
    {
        return m_workspace.urlForApplication(bundleID).has_value();
    }

private:
    const Workspace &m_workspace;
};
