#pragma once

#include "app/Shortcut.h"
#include "platform/EventTaps.h"
#include "switcher/AltTabFocusTracker.h"
#include "switcher/AltTabKeyMachine.h"
#include "switcher/AltTabMRU.h"
#include "switcher/AltTabOptions.h"
#include "switcher/AltTabSession.h"

#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class AltTabPanel;
class AltTabPreviews;
class Defaults;
class Desktop;
class HotKeys;
class ShortcutStore;

// The window switcher's service, one per process: its options, its hot keys (optionally in place
// of the system's Command-Tab), one session per opening with an event tap that feeds the key
// machine, and the commit that raises the chosen window. Main thread only.
class AltTabService : public QObject
{
    Q_OBJECT

public:

    // What the service works with besides the desktop.
    struct Environment
    {
        SessionEventStream &events;
        ShortcutStore &shortcuts;
        HotKeys &hotKeys;
        AltTabPanel &panel;
        AltTabPreviews &previews;
        Defaults &defaults;                  // keeps the options
        std::function<void()> applyAppState; // the application state's apply()
        std::function<bool()> isTrusted;     // Accessibility trust; default: Accessibility::isTrusted
    };

    AltTabService(Desktop &desktop, Environment environment, QObject *parent = nullptr);
    ~AltTabService() override;

    const AltTabOptions &options() const { return m_options; }
    void setOptions(const AltTabOptions &options);
    // The application wires its apply() here at start; it reruns when ⌘Tab is taken or given back.
    void setApplyAppState(std::function<void()> apply) { m_applyAppState = std::move(apply); }
    bool running() const { return m_running; }

    void excludeApp(const QString &bundleID);
    void includeApp(const QString &bundleID);

    // Switches the switcher on or off with the module and registers or unregisters its hot keys;
    // the ids of hot keys the system refused are added to `unavailable`.
    void apply(bool enabled, QSet<QString> &unavailable);
    void open(AltTabMode mode, const Shortcut &shortcut, bool reverse);
    void commit();
    void stop(bool commit);
    // The event tap's callback: the event to pass on, or nothing to swallow it.
    std::optional<SessionEvent> handleTapEvent(quint32 type, const SessionEvent &event);

    static quint32 carbonModifiers(quint64 flags);

    // For inspection.
    const AltTabMRU &mru() const { return m_mru; }
    AltTabFocusTracker &tracker() { return m_tracker; }
    const std::shared_ptr<AltTabSession> &session() const { return m_session; }
    const std::optional<AltTabKeyMachine> &machine() const { return m_machine; }
    bool hasTap() const { return bool(m_tap); }
    bool showPending() const { return bool(m_showWork); }
    bool commandTabDisabled() const { return m_commandTabDisabled; }
    // Whether the takeover is on and running but the system refused the key (another program,
    // mostly the window manager, holds Super+Tab): the panel does not open on it.
    bool commandTabRefused() const;

Q_SIGNALS:
    void optionsChanged();
    void runningChanged(bool running);
    void commandTabRefusedChanged();

private:
    void optionsDidChange(const AltTabOptions &previous);
    void setCommandTabDisabled(bool disabled);
    void cancelShowWork();
    void showPanelNow();

    Desktop &m_desktop;
    SessionEventStream &m_events;
    ShortcutStore &m_shortcuts;
    HotKeys &m_hotKeys;
    AltTabPanel &m_panel;
    AltTabPreviews &m_previews;
    Defaults &m_defaults;
    std::function<void()> m_applyAppState;
    std::function<bool()> m_isTrusted;

    AltTabOptions m_options;
    bool m_running = false;
    AltTabMRU m_mru;
    AltTabFocusTracker m_tracker;
    std::shared_ptr<AltTabSession> m_session;
    std::optional<AltTabKeyMachine> m_machine;
    std::shared_ptr<EventTap> m_tap;
    std::shared_ptr<bool> m_showWork; // setting the flag cancels the delayed show
    bool m_commandTabDisabled = false;
    bool m_commandTabRefused = false; // at the last registration
};
