#pragma once

#include "platform/Dialogs.h"

// Alerts, open and save panels as Qt dialogs, application-modal.
class QtDialogs final : public Dialogs
{
public:
    int runAlert(const Alert &alert) override;
    AlertResult runAlertWithCheckBox(const Alert &alert) override;
    std::optional<QStringList> runOpenPanel(const OpenPanel &panel) override;
    std::optional<QString> runSavePanel(const SavePanel &panel) override;
};
