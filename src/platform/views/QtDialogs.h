#pragma once

#include "platform/Dialogs.h"

#include <functional>

// Alerts, open and save panels as Qt dialogs, application-modal. The application chooser is a
// page of the kit, above this layer: the composition hands it in (without one, the question is
// answered as cancelled).
class QtDialogs final : public Dialogs
{
public:
    using ApplicationChooser = std::function<std::optional<QStringList>(const ApplicationPanel &)>;
    explicit QtDialogs(ApplicationChooser chooser = {}) : m_chooser(std::move(chooser)) {}

    int runAlert(const Alert &alert) override;
    AlertResult runAlertWithCheckBox(const Alert &alert) override;
    std::optional<QStringList> runOpenPanel(const OpenPanel &panel) override;
    std::optional<QString> runSavePanel(const SavePanel &panel) override;
    std::optional<QStringList> runApplicationPanel(const ApplicationPanel &panel) override;

private:
    ApplicationChooser m_chooser;
};
