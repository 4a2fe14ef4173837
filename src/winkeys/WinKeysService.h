#pragma once

#include "platform/EventTaps.h"
#include "platform/FileSystem.h"
#include "platform/InputSourceSystem.h"
#include "platform/KeyboardLayout.h"
#include "winkeys/KeyTable.h"
#include "winkeys/WinLayoutBuildOptions.h"
#include "winkeys/WinLayoutID.h"
#include "winkeys/WinLayoutXkb.h"
#include "winkeys/WinShortcutLogic.h"
#include "winkeys/WinShortcutOptions.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <functional>
#include <memory>
#include <optional>

class Defaults;
namespace Dispatch {
class SerialQueue;
}
class Desktop;
class Workspace;

// Windows keyboard layouts and Windows-style shortcuts: the settings, the installed XKB files, the
// input sources of its layouts and the shortcut tap. One per process; everything on the main
// thread but the reading and writing of a large evdev.xml.
class WinKeysService : public QObject
{
    Q_OBJECT

public:
    static inline const QString fallbackMacLayoutID = QStringLiteral("com.apple.keylayout.Turkish-QWERTY-PC");
    static constexpr quint64 narrowMask = 3072;
    static constexpr quint64 wideMask = 33561610;
    static constexpr qint64 marker = 0x5453574B; // 'TSWK'
    // An X11 keymap holds four groups at most.
    static constexpr int sessionLayoutLimit = 4;

    // `desktop` tells which application is in front; `workspace` opens the keyboard settings and
    // the layout's folder; `events` gives the tap and takes the keys it sends; `defaults` keeps
    // the options.
    WinKeysService(Desktop &desktop, Workspace &workspace, SessionEventStream &events, Defaults &defaults,
                   QObject *parent = nullptr);
    ~WinKeysService() override;

    // The application's own global shortcuts in force; the tap leaves them alone. None until set.
    void setActiveShortcuts(std::function<QSet<WinShortcutLogic::Combo>()> provider);
    // Shows the installed applications, for a lone Windows-key press set to "Uygulamalar". None
    // until set: the press then does nothing.
    void setApplicationsOpener(std::function<void()> open) { m_openApplications = std::move(open); }

    const WinShortcutOptions &options() const;
    void setOptions(const WinShortcutOptions &options);
    const WinLayoutBuildOptions &build() const { return m_build; }
    void setBuild(const WinLayoutBuildOptions &build);
    bool tapActive() const { return m_tapActive; }
    // The installed files are read once the first window is on the screen (only this module's
    // page shows them); its page reads them at once should it come first.
    bool readFilesIfHeld(); // whether they were read now
    bool installed() const { return m_installed; }
    bool installedCurrent() const { return m_installedCurrent; }
    const QSet<WinLayoutID> &registered() const { return m_registered; }
    const QSet<WinLayoutID> &enabled() const { return m_enabled; }
    const QString &currentSourceID() const { return m_currentSourceID; }
    const QString &currentSourceName() const { return m_currentSourceName; }
    const std::optional<QString> &lastError() const { return m_lastError; }
    // Why evdev.xml cannot take our entry, when it cannot (found by refresh(), before any install).
    const std::optional<QString> &rulesProblem() const { return m_rulesProblem; }
    const QString &folder() const { return m_folder; } // the XKB folder: symbols/, rules/
    // A large evdev.xml is being read on the worker; its answer comes with changed().
    bool readingFiles() const { return m_filesReading.has_value(); }
    // The Compose files that carry the dead keys' sequences (WinLayoutCompose::targets()).
    QStringList composeFiles() const;
    // The dead keysyms of ours that another enabled layout of the user types: their sequences are
    // left to the locale's table, so that layout types what it typed before.
    QStringList composeLeftOut() const;
    bool debugFolder() const { return m_debugFolder; }
    MacKeyboardKind detectedKeyboard() const { return m_detectedKeyboard; }
    std::optional<bool> wanted() const { return m_wanted; }
    const std::optional<QString> &frontApp() const { return m_frontApp; }

    // Module "keys" on or off: starts, rebuilds or stops the tap. Never asks for permissions.
    void setWanted(bool wanted);
    void refresh();
    // Writes the XKB files. The simulated input sources get every layout; the session's own take
    // none until the user adds one (enable()).
    void install();
    void uninstall();
    void revealInFinder();

    // Input sources.
    std::optional<InputSource> inputSource(const QString &id, bool includeAllInstalled) const;
    std::optional<InputSource> fallbackMacLayout() const;
    bool currentIsOurs() const;
    void select(WinLayoutID layout);
    void restoreMacLayout();
    QString lastMacLayoutName() const;
    // What lastMacLayoutName() says when there is no layout to name.
    static QString unknownLayoutName() { return QStringLiteral("Önceki düzen"); }
    std::optional<std::pair<QString, KeyTable>> macLayoutTable();
    static QString translate(int keyCode, int modifierState, const QByteArray &layout, int keyboardType);
    // The desktop's keyboard settings program and its arguments: the current desktop's
    // (XDG_CURRENT_DESKTOP) when it is on PATH, else the first known one there; nullopt when none is.
    static std::optional<QStringList> keyboardSettingsCommand();
    // Starts it, detached; false when there is none or it did not start.
    bool openKeyboardSettings();
    // Whether the input sources are the session's own (an X11 keymap's groups) and not simulated.
    bool sessionLayouts() const;
    // The enabled keyboard layouts in the session's order, ours among them.
    QList<InputSource> enabledLayouts() const;
    // Selects any enabled layout; ours through select(_:), so the one before is remembered.
    void selectSource(const QString &id);
    // Adds an installed layout to the session's layouts; the change lands later (changed()).
    bool enable(WinLayoutID layout);
    static std::optional<WinLayoutID> ourLayout(const QString &sourceID);

    // The tap's work on one event (changes it in place).
    SessionEvent handle(quint32 type, SessionEvent event);
    static quint64 mergedFlags(quint64 flags, WinMods mods, bool arrow);
    void performWinKeyAction();

Q_SIGNALS:
    void changed();

private:
    // Reads the XKB files; a large evdev.xml on a worker, the result coming back later.
    void refreshFiles();
    // The files refreshFiles() reads, as stat() finds them, and the options they are judged by.
    struct FilesStamp
    {
        WinLayoutBuildOptions build;
        QList<std::pair<QString, FileSystem::Stamp>> files;
        QStringList composeLeftOut;
        bool operator==(const FilesStamp &) const = default;
    };
    FilesStamp filesStamp() const;
    void applyFiles(const WinLayoutXkb::State &state);
    void onFiles(std::function<std::optional<WinLayoutXkb::Failure>()> work,
                 std::function<void(const std::optional<WinLayoutXkb::Failure> &)> done);
    void finishInstall(const std::optional<WinLayoutXkb::Failure> &failure);
    void saveOptions();
    void saveBuild();
    void createTap(bool flags);
    void tearDownTap();
    // Says which layouts the session did not take and why; `added` were taken just now.
    void noteRefused(const QList<WinLayoutID> &refused, int added);

    Desktop &m_desktop;
    Workspace &m_workspace;
    SessionEventStream &m_events;
    Defaults &m_defaults;
    std::function<QSet<WinShortcutLogic::Combo>()> m_activeShortcuts;
    std::function<void()> m_openApplications;
    mutable std::optional<WinShortcutOptions> m_options; // read at first need
    WinLayoutBuildOptions m_build;
    bool m_tapActive = false;
    bool m_filesHeld = false;
    bool m_installed = false;
    bool m_installedCurrent = false;
    QSet<WinLayoutID> m_registered;
    QSet<WinLayoutID> m_enabled;
    QString m_currentSourceID;
    QString m_currentSourceName;
    std::optional<QString> m_lastError;
    std::optional<QString> m_rulesProblem;
    quint64 m_filesGeneration = 0;
    std::optional<FilesStamp> m_filesReading; // the large files' read under way
    std::optional<FilesStamp> m_filesRead;    // … and the last one applied
    std::unique_ptr<Dispatch::SerialQueue> m_files;
    QString m_folder;
    bool m_debugFolder = false;
    MacKeyboardKind m_detectedKeyboard = MacKeyboardKind::iso;
    std::optional<bool> m_wanted;
    std::shared_ptr<EventTap> m_tap;
    std::optional<QString> m_frontApp;
    QMetaObject::Connection m_activationObserver;
    WinKeyTapState m_winKey;
    bool m_tapHasFlags = false;
    // The key code each held key was sent on, so its key-up goes out on the same code.
    QHash<qint64, qint64> m_rewrittenKeys;
    QPointer<InputSourceSystem> m_watchedSystem;
    QString m_lastSeenOther; // the last layout seen in use that is not ours, until ours follows it
};
