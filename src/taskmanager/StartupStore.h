#pragma once

#include "platform/Autostart.h"
#include "taskmanager/StartupItem.h"
#include "taskmanager/StartupRules.h"
#include "taskmanager/StartupScan.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QSet>
#include <functional>
#include <memory>
#include <optional>

class DesktopFacts;
class InstalledApps;
class ProcessTable;
struct StartupQueries;

namespace Dispatch {
class SerialQueue;
}

// Everything that starts on its own, launchd's word on each, measurements of the running ones,
// owners and developers; switches the user's own launch agents through launchctl and reads the
// old login items. Published state changes on the main thread only and announces itself with
// changed(); scans and switch commands run in submission order on the queue "tessaran.startup".
class StartupStore : public QObject
{
    Q_OBJECT

public:
    using Metrics = StartupMetrics;
    using Completion = std::function<void(bool ok)>;
    using Executor = std::function<void(std::function<void()>)>;

    struct LegacyState
    {
        enum Kind
        {
            failed,
            notAsked,
            loading,
            loaded
        };
        Kind kind = notAsked;
        QString error; // for failed
        bool operator==(const LegacyState &other) const = default;
    };

    // Time limits of launchctl runs; tests shorten them.
    struct Timing
    {
        double printTimeout = 5;
        double switchTimeout = 8;
    };

    // The installed applications name the owners, the desktop says which old login item runs, the
    // process table measures the running items.
    StartupStore(InstalledApps &apps, DesktopFacts &desktop, ProcessTable &processes, QObject *parent = nullptr);
    ~StartupStore() override;

    // Label prefix of the self-test's agents.
    static QString testPrefix();
    // Folders after every "--startup-extra" that has one, absolute, in argument order; read like
    // the user's own launch-agent folder.
    static QStringList extraRoots();
    // "--startup-safe" or "--startup-selftest": only agents with the test prefix can be switched.
    static bool safeMode();

    const QList<StartupItem> &items() const { return m_items; }
    bool scanning() const { return m_scanning; }
    bool scanned() const { return m_scanned; }
    const QHash<QString, QString> &developers() const { return m_developers; }
    const QHash<QString, QString> &ownerNames() const { return m_ownerNames; }
    const QHash<QString, Metrics> &metrics() const { return m_metrics; }
    const QSet<QString> &busy() const { return m_busy; }
    const QList<StartupItem> &legacyItems() const { return m_legacyItems; }
    const LegacyState &legacyState() const { return m_legacyState; }
    const std::optional<QString> &message() const { return m_message; }
    void setMessage(const std::optional<QString> &message);
    quint32 uid() const { return m_uid; }
    quint64 generation() const { return m_generation; }
    const std::optional<QDateTime> &lastScan() const { return m_lastScan; }

    // Starts a background scan unless one runs, or (unforced) one was accepted under 20 s ago.
    void scan(bool force = false);
    // The running scan's result will be dropped; the work itself goes on.
    void cancelScan();

    QList<StartupItem> allItems() const;
    StartupImpact impact(const StartupItem &item) const;
    QString impactDetail(const StartupItem &item) const;
    QString displayName(const StartupItem &item) const;
    // The theme icon the item's desktop entry names, if it names one.
    std::optional<QString> iconName(const StartupItem &item) const;
    // The user's own launch agents and systemd units, and every autostart entry (switched through
    // the user's own copy); in safe mode only those with the test prefix.
    bool canToggle(const StartupItem &item) const;
    // The file a switch of an autostart entry writes: the user's own copy.
    QString autostartPath(const StartupItem &item) const;
    QList<StartupCommands::CommandLine> commands(const StartupItem &item, bool enable) const;
    // `completion` (may be empty) runs on the main thread with true on success.
    void toggle(const StartupItem &item, bool enable, Completion completion = {});
    // The user's autostart folder, where the session settings keep his entries.
    QString userAutostartFolder() const;
    // Asks System Events for the login items, on the main thread after this call returns.
    void loadLegacyItems();
    static Metrics metrics(ProcessTable &processes, qint32 pid);

    // The System Events script that lists the login items.
    static QString legacyScript();
    // "name<TAB>path" lines of its answer as pairs; lines without both pieces give nothing.
    static QList<QPair<QString, QString>> legacyPairs(const QString &answer);

    // Tests.
    void setTiming(const Timing &timing) { m_timing = timing; }
    void setHome(const QString &home) { m_home = home; }
    // Where queued work runs; empty: the store's serial queue.
    void setWorkExecutor(Executor executor) { m_executor = std::move(executor); }
    const QString &queueLabel() const;

Q_SIGNALS:
    void changed();

private:
    struct ScanResult;
    StartupRoots roots() const;
    StartupQueries queries() const;
    Autostart::Folders autostartFolders() const;
    void runOnWork(std::function<void()> job);
    void accept(quint64 generation, const ScanResult &result);
    // `unmanaged`: a unit switched while no user manager answered, which takes effect at the next login.
    // `notApplied`: what the entry says after a write that did not do what was asked.
    void finishToggle(const StartupItem &item, const std::optional<QString> &error, bool enable,
                      const Completion &completion, bool unmanaged = false,
                      const std::optional<QString> &notApplied = std::nullopt);

    QList<StartupItem> m_items;
    bool m_scanning = false;
    bool m_scanned = false;
    QHash<QString, QString> m_developers;
    QHash<QString, QString> m_ownerNames;
    QHash<QString, Metrics> m_metrics;
    QSet<QString> m_busy;
    QList<StartupItem> m_legacyItems;
    LegacyState m_legacyState;
    std::optional<QString> m_message;
    quint32 m_uid = 0;
    quint64 m_generation = 0;
    std::optional<QDateTime> m_lastScan;
    double m_lastScanClock = 0;
    QHash<QString, QString> m_iconNames; // item id -> icon name of its desktop entry
    InstalledApps &m_apps;
    DesktopFacts &m_desktop;
    ProcessTable &m_processes;
    Timing m_timing;
    QString m_home; // empty: the user's home folder
    Executor m_executor;
    std::unique_ptr<Dispatch::SerialQueue> m_work;
};
