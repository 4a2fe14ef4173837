#pragma once

#include "platform/Dialogs.h"

#include <functional>

class Workspace;

// Alerts, open and save panels as Qt dialogs, application-modal. The application chooser is a
// page of the kit, above this layer: the composition hands it in (without one, the question is
// answered as cancelled). An alert's file icon is the one `workspace` draws.
class QtDialogs final : public Dialogs
{
public:
    using ApplicationChooser = std::function<std::optional<QStringList>(const ApplicationPanel &)>;
    explicit QtDialogs(Workspace &workspace, ApplicationChooser chooser = {})
        : m_workspace(workspace), m_chooser(std::move(chooser))
    {
    }

    int runAlert(const Alert &alert) override;
    AlertResult runAlertWithCheckBox(const Alert &alert) override;
    std::optional<QStringList> runOpenPanel(const OpenPanel &panel) override;
    std::optional<QString> runSavePanel(const SavePanel &panel) override;
    std::optional<QStringList> runApplicationPanel(const ApplicationPanel &panel) override;

private:
    Workspace &m_workspace;
    ApplicationChooser m_chooser;
};
