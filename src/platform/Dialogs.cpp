#include "platform/Dialogs.h"

#include "platform/Dispatch.h"
#include "platform/Log.h"

#include <QObject>
#include <QPointer>
#include <deque>

namespace {

Dialogs *g_dialogs = nullptr;

// Main thread only, like the alerts themselves.
struct DialogsWaiting
{
    bool hasContext = false;
    QPointer<QObject> context;
    std::function<void()> work;
};
int g_dialogsModalDepth = 0;
std::deque<DialogsWaiting> g_dialogsWaiting;

void dialogsDrain()
{
    // Each piece may open an alert; when it returns, that alert has closed again.
    while (g_dialogsModalDepth == 0 && !g_dialogsWaiting.empty()) {
        DialogsWaiting next = std::move(g_dialogsWaiting.front());
        g_dialogsWaiting.pop_front();
        if (next.hasContext && !next.context)
            continue;
        next.work();
    }
}

void dialogsPostDrain()
{
    if (g_dialogsWaiting.empty())
        return;
    // On a later turn: the code that ran the alert finishes first.
    Dispatch::mainAsync(&dialogsDrain);
}

} // namespace

Dialogs::ModalScope::ModalScope()
{
    ++g_dialogsModalDepth;
}

Dialogs::ModalScope::~ModalScope()
{
    if (--g_dialogsModalDepth == 0)
        dialogsPostDrain();
}

int Dialogs::modalDepth()
{
    return g_dialogsModalDepth;
}

int Dialogs::waitingCount()
{
    return static_cast<int>(g_dialogsWaiting.size());
}

void Dialogs::whenNoModal(QObject *context, std::function<void()> work)
{
    if (g_dialogsModalDepth == 0 && g_dialogsWaiting.empty()) {
        work();
        return;
    }
    g_dialogsWaiting.push_back(DialogsWaiting{context != nullptr, context, std::move(work)});
    if (g_dialogsModalDepth == 0)
        dialogsPostDrain();
}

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

int Dialogs::closeAnswer(const Alert &alert)
{
    const QStringList titles = alert.buttons.isEmpty() ? QStringList{QStringLiteral("Tamam")} : alert.buttons;
    if (alert.closeButton >= 0 && alert.closeButton < titles.size())
        return alert.closeButton;
    static const QStringList cancels = {QStringLiteral("Vazgeç"), QStringLiteral("İptal"), QStringLiteral("Atla"),
                                        QStringLiteral("Hayır")};
    static const QStringList harmless = {QStringLiteral("Tamam"), QStringLiteral("Kapat")};
    for (const QStringList *kind : {&cancels, &harmless})
        for (qsizetype i = 0; i < titles.size(); ++i)
            if (kind->contains(titles.at(i)))
                return int(i);
    return -1;
}

int ScriptedDialogs::runAlert(const Alert &alert)
{
    const ModalScope modal;
    m_alerts.append(alert);
    if (this == &Dialogs::shared() && !g_dialogs)
        Log::info(QStringLiteral("dialogs"),
                  alert.messageText + QStringLiteral(": ") + alert.informativeText);
    if (m_alertAnswers.isEmpty())
        return 0;
    const std::optional<AlertAnswer> answer = m_alertAnswers.takeFirst().answer();
    if (!answer)
        return closeAnswer(alert);
    const qsizetype button = alert.answers.indexOf(*answer);
    if (button < 0)
        qFatal("ScriptedDialogs: “%s” has no button for the answer queued (%s %d)", qPrintable(alert.messageText),
               answer->type.name(), answer->value);
    return int(button);
}

Dialogs::AlertResult ScriptedDialogs::runAlertWithCheckBox(const Alert &alert)
{
    const int button = runAlert(alert);
    return {button, m_checkBoxAnswers.isEmpty() ? false : m_checkBoxAnswers.takeFirst()};
}

std::optional<QStringList> ScriptedDialogs::runOpenPanel(const OpenPanel &panel)
{
    const ModalScope modal;
    m_panels.append(panel);
    if (m_panelAnswers.isEmpty())
        return std::nullopt;
    return m_panelAnswers.takeFirst();
}

std::optional<QString> ScriptedDialogs::runSavePanel(const SavePanel &panel)
{
    const ModalScope modal;
    m_savePanels.append(panel);
    if (m_saveAnswers.isEmpty())
        return std::nullopt;
    return m_saveAnswers.takeFirst();
}

std::optional<QStringList> ScriptedDialogs::runApplicationPanel(const ApplicationPanel &panel)
{
    const ModalScope modal;
    m_applicationPanels.append(panel);
    if (m_applicationAnswers.isEmpty())
        return std::nullopt;
    return m_applicationAnswers.takeFirst();
}

void ScriptedDialogs::clear()
{
    m_applicationAnswers.clear();
    m_applicationPanels.clear();
    m_saveAnswers.clear();
    m_savePanels.clear();
    m_alertAnswers.clear();
    m_checkBoxAnswers.clear();
    m_panelAnswers.clear();
    m_alerts.clear();
    m_panels.clear();
}
