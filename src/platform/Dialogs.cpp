#include "platform/Dialogs.h"

#include "platform/Log.h"

namespace {

Dialogs *g_dialogs = nullptr;

} // namespace

Dialogs &Dialogs::shared()
{
    if (g_dialogs)
        return *g_dialogs;
    static ScriptedDialogs fallback;
    return fallback;
}

void Dialogs::setShared(Dialogs *dialogs)
{
    g_dialogs = dialogs;
}

int ScriptedDialogs::runAlert(const Alert &alert)
{
    m_alerts.append(alert);
    if (this == &Dialogs::shared() && !g_dialogs)
        Log::info(QStringLiteral("dialogs"),
                  alert.messageText + QStringLiteral(": ") + alert.informativeText);
    return m_alertAnswers.isEmpty() ? 0 : m_alertAnswers.takeFirst();
}

Dialogs::AlertResult ScriptedDialogs::runAlertWithCheckBox(const Alert &alert)
{
    const int button = runAlert(alert);
    return {button, m_checkBoxAnswers.isEmpty() ? false : m_checkBoxAnswers.takeFirst()};
}

std::optional<QStringList> ScriptedDialogs::runOpenPanel(const OpenPanel &panel)
{
    m_panels.append(panel);
    if (m_panelAnswers.isEmpty())
        return std::nullopt;
    return m_panelAnswers.takeFirst();
}

std::optional<QString> ScriptedDialogs::runSavePanel(const SavePanel &panel)
{
    m_savePanels.append(panel);
    if (m_saveAnswers.isEmpty())
        return std::nullopt;
    return m_saveAnswers.takeFirst();
}

void ScriptedDialogs::clear()
{
    m_saveAnswers.clear();
    m_savePanels.clear();
    m_alertAnswers.clear();
    m_checkBoxAnswers.clear();
    m_panelAnswers.clear();
    m_alerts.clear();
    m_panels.clear();
}
