#pragma once

#include "app/AppPrefs.h"
#include "app/HotKeys.h"
#include "app/Shortcut.h"
#include "platform/Dispatch.h"
#include "platform/KnownWindowManager.h"

#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QSet>
#include <QString>
#include <functional>
#include <optional>

class Defaults;

// The application's global shortcuts: built-in defaults, the user's changes (kept in
// AppPrefs::customShortcuts), registration as hot keys, the ids the system refused, and clash texts.
class ShortcutStore : public QObject
{
    Q_OBJECT

public:
    // [key code, modifier mask] for a changed shortcut, [] for one the user removed.
    using CustomMap = AppPrefs::ShortcutMap;

    static inline const QString otherApplicationText = QStringLiteral("başka bir uygulama");

    // Keeps the user's changes in `defaults` and registers the keys through `hotKeys`.
    ShortcutStore(Defaults &defaults, HotKeys &hotKeys, QObject *parent = nullptr);

    // Whether a module is switched on, and the re-apply after a change: the application state
    // that uses this store installs both. Without them every module counts as on and a change
    // re-applies nothing.
    void setModuleQuery(std::function<bool(const QString &)> isEnabled);
    void setApplyHook(std::function<void()> apply);

    // The built-in shortcuts: those of the modules (the snapping actions in their order), then
    // the store's own four.
    static const QList<QPair<QString, Shortcut>> &defaults();
    // The modules' built-in shortcuts, set once at start by whoever wires the modules, before
    // the table is first used.
    static void setModuleShortcuts(const QList<ModuleShortcut> &shortcuts);
    static std::optional<Shortcut> defaultShortcut(const QString &id);
    static QString label(const QString &id);
    static QString moduleID(const QString &id);

    const CustomMap &custom() const { return m_custom; }
    // The settings the changes are kept in, which the application state keeps its switches in too.
    Defaults &settings() const { return m_defaults; }
    const QSet<QString> &unavailable() const { return m_unavailable; }
    // Who holds a refused id's key, where the running window manager's own configuration binds
    // it ("Openbox"); empty when that cannot be told.
    QString holder(const QString &id) const { return m_holders.value(id); }
    void setUnavailable(const QSet<QString> &ids);
    bool recording() const { return m_recording; }
    // True pauses every global hot key, false resumes them, whatever the previous value.
    void setRecording(bool recording);

    // The user's shortcut, else the default, else none.
    std::optional<Shortcut> shortcut(const QString &id) const;
    // Records the user's choice (none = removed), saves and re-applies.
    void set(const std::optional<Shortcut> &shortcut, const QString &id);
    // Drops every change whose id begins with `prefix`, saves and re-applies.
    void reset(const QString &prefix);
    bool hasCustom(const QString &prefix) const;

    // Registers the id's shortcut under `hotKeyID` when `enabled` and it has one (adding the id
    // to `failed` when the system refuses it); otherwise unregisters that number.
    void registerShortcut(const QString &id, quint32 hotKeyID, bool enabled, QSet<QString> &failed,
                          HotKeys::Handler handler);
    struct Registration
    {
        QString id;
        quint32 hotKeyID = 0;
        bool enabled = false;
        HotKeys::Handler handler;
    };
    // Several, each as registerShortcut does it, the system asked about them all at once.
    void registerShortcuts(QList<Registration> registrations, QSet<QString> &failed);
    // Tries the refused shortcuts again and drops those now registered from `unavailable`. While
    // any is refused and its holder may let go, this runs after 3 s, then half as often each time
    // the key stays held, down to once every few minutes (each with a wake the program has anyway
    // where there is one); at once, and from 3 s again, whenever the system says the holders
    // changed (a new window manager, or one that read its configuration again) or the user opens
    // a page that shows a refused key (retryNow()).
    void retryRefused();
    void retryNow();
    static constexpr int retryIntervalMs = 3000;
    static constexpr int retryLongestMs = 240000;
    // The wait before the next retry while a key stays refused, in seconds.
    double retryDelay() const { return m_retryDelay; }

    // Every default id whose module is on and that has a shortcut.
    QMap<QString, Shortcut> activeShortcuts() const;
    // What else uses the id's shortcut: the program's other active shortcuts and the window
    // manager whose own files bind it, sorted; when the key was refused and no window manager
    // binds it, who holds it (else "başka bir uygulama") last.
    QStringList conflicts(const QString &id) const;
    // The running window manager, as the user knows it, when its own files bind the combination.
    std::optional<QString> windowManagerHolding(const Shortcut &shortcut) const;

Q_SIGNALS:
    void customChanged();
    void unavailableChanged();
    void recordingChanged(bool recording);

private:
    void load();
    void save();
    bool isModuleEnabled(const QString &moduleID) const;
    void reapply();
    void followRefusals();
    void scheduleRetry();

    Defaults &m_defaults;
    HotKeys &m_hotKeys;
    std::function<bool(const QString &)> m_moduleQuery;
    std::function<void()> m_applyHook;
    CustomMap m_custom;
    QSet<QString> m_unavailable;
    QHash<QString, QString> m_holders;
    // While a timer's retry reports: a key still refused keeps its holder (no window manager
    // change announced), so the retry stays one round trip.
    bool m_quietRetry = false;
    // Asks the running window manager's files who holds each refused key; true when that changed.
    bool findHolders();
    // The running window manager's keys as its files bind them. The display is asked who runs
    // when `afresh` or after a moment (a page asks for each of its rows at once); the files are
    // read again only when that changed or one of them did.
    const std::optional<KnownWindowManager::Holding> &windowManagerKeys(bool afresh) const;
    static constexpr int windowManagerKeysMs = 500;
    mutable std::optional<std::optional<KnownWindowManager::Holding>> m_windowManagerKeys;
    mutable std::optional<KnownWindowManager::Places> m_windowManagerPlaces;
    mutable KnownWindowManager::FilesSeen m_windowManagerFiles;
    mutable QElapsedTimer m_windowManagerAsked;
    QMap<QString, quint32> m_hotKeyNumbers;
    Dispatch::MainTimer m_retry;
    bool m_retryOut = false; // a retry's answers are on their way
    double m_retryDelay = retryIntervalMs / 1000.0;
    bool m_retryPosted = false;
    bool m_recording = false;
};
