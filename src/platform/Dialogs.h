#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <type_traits>
#include <typeindex>

class QObject;

// Modal alerts and open panels. Engines ask through this interface; the widget side installs
// the Qt implementation (platform/views/QtDialogs.h) at start-up, and tests install a
// ScriptedDialogs that answers from a script and records every question.
class Dialogs
{
public:
    enum class AlertStyle
    {
        warning,
        informational,
        critical
    };

    // A button's answer as the asking code names it: a value of the question's own enumeration.
    struct AlertAnswer
    {
        std::type_index type = typeid(void);
        int value = 0;

        template <typename Answer>
            requires std::is_enum_v<Answer>
        static AlertAnswer of(Answer answer)
        {
            return {typeid(Answer), int(answer)};
        }
        bool operator==(const AlertAnswer &) const = default;
    };

    struct Alert
    {
        QString messageText;
        QString informativeText;
        QStringList buttons; // empty: the one default button ("Tamam")
        AlertStyle style = AlertStyle::warning;
        // Non-empty: a check box under the texts; its state comes back from runAlertWithCheckBox.
        QString checkBoxTitle;
        // A theme icon name in place of the style's icon.
        QString icon;
        // The request's window (a widget), or none.
        QObject *window = nullptr;
        // With a window (or, when asked, the active window) that is visible and shows no other
        // dialog, the alert is attached to it as a sheet; otherwise it runs application-modal.
        bool sheetOnKeyWindow = false;
        // The answer of an alert closed without a button (Escape, the window's close, the
        // application's quit); -1: closeAnswer() finds it.
        int closeButton = -1;
        // A file whose type icon the alert shows (before `icon` and the style's icon).
        QString iconFile;
        // Each button's answer, in the buttons' order, where the question has typed answers
        // (AlertChoices sets them): a scripted run presses a button by what it means.
        QList<AlertAnswer> answers;

        bool operator==(const Alert &) const = default;
    };

    struct AlertResult
    {
        int button = 0;
        bool checkBoxChecked = false;
    };

    // What may be chosen in an open panel. Content types are type identifiers:
    // "public.application" (application bundles), "public.folder", "public.item" …
    struct OpenPanel
    {
        QString title;
        QString prompt;
        QString message; // a line over the list, saying what the choice is for
        QStringList allowedContentTypes;
        QString directory;
        bool canChooseFiles = true;
        bool canChooseDirectories = false;
        bool allowsMultipleSelection = false;
        bool showsHiddenFiles = false; // names beginning with "."

        bool operator==(const OpenPanel &) const = default;
    };

    // Asks for installed applications: the desktop entries the user may be offered, by name and
    // icon, in a list that a filter narrows.
    struct ApplicationPanel
    {
        QString title;
        QString message; // a line over the list, saying what the choice is for
        QString prompt;  // the choosing button
        bool allowsMultipleSelection = false;
        // Only applications that open files (their command line takes one: %f, %F, %u, %U).
        bool opensFiles = false;

        bool operator==(const ApplicationPanel &) const = default;
    };

    // Asks for the path of a file to write.
    struct SavePanel
    {
        QString title;
        QString proposedName;
        QString directory;

        bool operator==(const SavePanel &) const = default;
    };

    virtual ~Dialogs() = default;

    // Escape, the window's close and the quit never choose a destructive answer: an alert closed
    // without a button answers its closeButton when set, else its cancel answer ("Vazgeç",
    // "İptal", "Atla", "Hayır"), else its one harmless answer ("Tamam", "Kapat"), else -1 (no
    // button at all). Never simply the default or the last button.
    static int closeAnswer(const Alert &alert);
    // Queued in a ScriptedDialogs: the alert is closed without a button.
    struct ClosedAlert
    {
    };
    static constexpr ClosedAlert closedAnswer{};

    // Runs modally; the index of the button pressed (0 for the first).
    virtual int runAlert(const Alert &alert) = 0;
    // As runAlert, with the state of the alert's check box.
    virtual AlertResult runAlertWithCheckBox(const Alert &alert) { return {runAlert(alert), false}; }
    // Runs modally; the chosen paths, or nullopt when cancelled.
    virtual std::optional<QStringList> runOpenPanel(const OpenPanel &panel) = 0;
    // Runs modally; the chosen path, or nullopt when cancelled.
    virtual std::optional<QString> runSavePanel(const SavePanel &panel) = 0;
    // Runs modally; the files of the chosen desktop entries, or nullopt when cancelled.
    virtual std::optional<QStringList> runApplicationPanel(const ApplicationPanel &panel) = 0;

    // The installed implementation (not owned); without one, a ScriptedDialogs that presses the
    // first button and cancels panels, so a process without widgets never blocks on a question.
    static Dialogs &shared();
    static void setShared(Dialogs *dialogs); // nullptr restores the default

    // Alerts never nest. A modal alert's loop still serves timers and the command channel, so
    // work that may open an alert of its own goes through whenNoModal() and waits for the one up
    // to close. Every implementation holds a ModalScope while its alert or panel is up.
    class ModalScope
    {
    public:
        ModalScope();
        ~ModalScope();
        ModalScope(const ModalScope &) = delete;
        ModalScope &operator=(const ModalScope &) = delete;
    };
    // Alerts and panels up right now (0 or 1 where everyone waits their turn).
    static int modalDepth();
    // Runs `work` now when nothing modal is up and nothing waits; else in order on the main queue
    // once the last alert has closed. Nothing runs once `context` (if given) is gone.
    static void whenNoModal(QObject *context, std::function<void()> work);
    // Work waiting for an alert to close.
    static int waitingCount();
};

// Answers from queues, records every question; for tests and widget-less runs. Holds a
// ModalScope while it answers, as a real alert would.
class ScriptedDialogs final : public Dialogs
{
public:
    int runAlert(const Alert &alert) override;
    std::optional<QStringList> runOpenPanel(const OpenPanel &panel) override;
    std::optional<QString> runSavePanel(const SavePanel &panel) override;
    std::optional<QStringList> runApplicationPanel(const ApplicationPanel &panel) override;
    AlertResult runAlertWithCheckBox(const Alert &alert) override;
    // Check-box states used in order; unchecked when the queue runs dry.
    void queueCheckBoxAnswer(bool checked) { m_checkBoxAnswers.append(checked); }

    // What the next alert is answered: a value of its question's answer enumeration (the button
    // that gives it is pressed; an alert without that answer is a fault of the script), or
    // Dialogs::closedAnswer (closed without a button).
    class AlertReply
    {
    public:
        template <typename Answer>
            requires std::is_enum_v<Answer>
        AlertReply(Answer answer) // NOLINT(google-explicit-constructor): a reply is its answer
            : m_answer(AlertAnswer::of(answer))
        {
        }
        AlertReply(ClosedAlert) {} // NOLINT(google-explicit-constructor)
        const std::optional<AlertAnswer> &answer() const { return m_answer; }

    private:
        std::optional<AlertAnswer> m_answer; // none: closed
    };

    // Replies used in order; when a queue runs dry alerts answer 0 and panels cancel.
    void queueAlertAnswer(AlertReply reply) { m_alertAnswers.append(std::move(reply)); }
    void queuePanelAnswer(std::optional<QStringList> paths) { m_panelAnswers.append(std::move(paths)); }
    void queueSaveAnswer(std::optional<QString> path) { m_saveAnswers.append(std::move(path)); }
    void queueApplicationAnswer(std::optional<QStringList> entries)
    {
        m_applicationAnswers.append(std::move(entries));
    }

    const QList<Alert> &alerts() const { return m_alerts; }
    const QList<OpenPanel> &panels() const { return m_panels; }
    const QList<SavePanel> &savePanels() const { return m_savePanels; }
    const QList<ApplicationPanel> &applicationPanels() const { return m_applicationPanels; }
    void clear();

private:
    QList<AlertReply> m_alertAnswers;
    QList<bool> m_checkBoxAnswers;
    QList<std::optional<QStringList>> m_panelAnswers;
    QList<Alert> m_alerts;
    QList<OpenPanel> m_panels;
    QList<std::optional<QString>> m_saveAnswers;
    QList<SavePanel> m_savePanels;
    QList<std::optional<QStringList>> m_applicationAnswers;
    QList<ApplicationPanel> m_applicationPanels;
};
