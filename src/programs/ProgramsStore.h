#pragma once

#include "programs/BrewFormula.h"
#include "programs/LeftoverItem.h"
#include "programs/OrphanGroup.h"
#include "programs/ProgramInfo.h"
#include "programs/ProgramsRoots.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QSet>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

namespace Dispatch {
class SerialQueue;
}
class InstalledApps;

// The one store of the programs page: applications, sizes, last use, developers, Homebrew,
// orphans, the uninstall plan being prepared and the result messages. Published state changes
// on the main thread only and announces itself with changed(); scans, plans, moves and the
// orphan scan run one after another on the store's serial queue.
class ProgramsStore : public QObject
{
    Q_OBJECT

public:
    struct UninstallPlan
    {
        ProgramInfo app;
        QList<LeftoverItem> leftovers; // user and system items, in scan order
        QHash<QString, qint64> sizes;  // bundle and measurable leftovers, by path
        // A package or a Flatpak: the command that removes it (empty: the Trash takes it), and
        // for a package what apt says would go with it.
        QString command;
        QStringList dependents;
        QString simulationError; // apt's complaint, or why it could not be asked
        QStringList trashItems;  // the Trash kind: the entry or bundle, then its program

        const QString &id() const { return app.path; }
        bool operator==(const UninstallPlan &) const = default;
    };

    struct BrewState
    {
        enum Kind
        {
            failed,
            unknown,
            missing,
            loading,
            ready
        };
        Kind kind = unknown;
        QString message; // for failed

        bool operator==(const BrewState &) const = default;
    };

    struct SigningInfo
    {
        std::optional<QString> developer;
        std::optional<QString> teamID;
        bool operator==(const SigningInfo &) const = default;
    };

    // (items moved, names of the items that failed to move)
    using Completion = std::function<void(int moved, const QStringList &failed)>;
    using Executor = std::function<void(std::function<void()>)>;
    // Where an item went, or the error text when it did not move.
    struct MoveOutcome
    {
        MoveOutcome(std::optional<QString> error = std::nullopt, QString destination = {})
            : error(std::move(error)), destination(std::move(destination))
        {
        }
        std::optional<QString> error;
        QString destination;
    };
    // Moves one item. Replaceable in tests.
    using Mover = std::function<MoveOutcome(const QString &path, const std::optional<QString> &fakeTrash)>;
    struct MovedItem
    {
        QString original;
        QString trashed;
    };

    // `applications` outlives the store: the orphan scan asks it on the store's queue.
    ProgramsStore(ProgramsRoots roots, const InstalledApps &applications, QObject *parent = nullptr);
    ~ProgramsStore() override;

    const ProgramsRoots &roots() const { return m_roots; }
    bool isTestMode() const { return m_roots.isTestRoot(); }

    const QList<ProgramInfo> &apps() const { return m_apps; }
    const QList<BrewFormula> &formulae() const { return m_formulae; }
    const QHash<QString, qint64> &sizes() const { return m_sizes; }
    const QHash<QString, QDateTime> &lastUsed() const { return m_lastUsed; }
    // Applications whose program was not started since it was put in place (where that is known).
    const QSet<QString> &unused() const { return m_unused; }
    // Who made each application: a desktop entry's from its AppStream metadata ("" where that
    // names none), a bundle's from its signature.
    const QHash<QString, QString> &developers() const { return m_developers; }
    // What vouches for a desktop entry's application: its package's archive, its Flatpak's
    // remote, or that nothing does.
    const QHash<QString, QString> &signatures() const { return m_signatures; }
    bool scanning() const { return m_scanning; }
    bool sizing() const { return m_sizing; }
    // apt is being asked who vouches for the packages (one query, off the store's queue).
    bool signing() const { return m_signing; }
    const BrewState &brew() const { return m_brew; }
    bool fullDiskAccess() const { return m_fullDiskAccess; }
    const QList<OrphanGroup> &orphans() const { return m_orphans; }
    const QHash<QString, qint64> &orphanSizes() const { return m_orphanSizes; }
    bool orphanScanning() const { return m_orphanScanning; }
    bool orphansScanned() const { return m_orphansScanned; }
    const std::optional<QString> &preparing() const { return m_preparing; }
    const std::optional<UninstallPlan> &plan() const { return m_plan; }
    const std::optional<QString> &message() const { return m_message; }
    const std::optional<QString> &lastCommand() const { return m_lastCommand; }
    const QHash<QString, QString> &teamIDs() const { return m_teamIDs; }
    const std::optional<QDateTime> &lastScan() const { return m_lastScan; }

    void setPlan(const std::optional<UninstallPlan> &plan);
    void setMessage(const std::optional<QString> &message);

    // Probes Full Disk Access; scans the applications unless a scan ran under 30 s ago (then only
    // sizes), or one is running.
    void refresh(bool force = false);
    static std::optional<QDateTime> lastUsedDate(const QString &path);
    // Cask tokens from the known casks for every record that is neither protected nor from the
    // App Store.
    QList<ProgramInfo> withCaskTokens(const QList<ProgramInfo> &apps) const;
    void refreshBrew();
    void startSizing();
    void cancelSizing();
    void saveSizeCache();
    QString sizeCacheURL() const;
    const QStringList &caskTokens() const { return m_caskTokens; }
    const QList<CaskInfo> &casks() const { return m_casks; }

    // The first executable brew candidate ("brew", "brew-local", then "brew-linux"); never under test roots.
    std::optional<QString> brewPath() const;
    // The Cellar beside that candidate (its folder's parent, then "Cellar").
    std::optional<QString> cellarURL() const;

    struct BrewRun
    {
        QByteArray output;
        bool timedOut = false;
        bool started = true;
        int status = 0; // exit status, or the signal that ended it
    };
    // Runs brew with the fixed quiet environment; standard error is dropped. Blocking.
    static BrewRun runBrew(const QString &brew, const QStringList &arguments, double timeout);
    // Tests: scales the time-outs of the four queries.
    void setBrewTimeoutScale(double scale) { m_brewTimeoutScale = scale; }

    static SigningInfo signingInfo(const QString &path);
    // Who vouches for an application: a package's archive, a Flatpak's remote, else the file's
    // own signature.
    static SigningInfo signingInfo(const ProgramInfo &app, const ProgramsRoots &roots);
    static bool probeFullDiskAccess(const QString &home);
    // Whether the home holds a privacy database folder at all (the card asks for access only then).
    static bool privacyDatabaseExists(const QString &home);
    static void openFullDiskAccessSettings();

    void preparePlan(const ProgramInfo &app);
    void uninstall(const UninstallPlan &plan, const QSet<QString> &selected, Completion completion = {});
    // The system leftovers of a plan: whole first-level entries of the system folders move to the
    // Trash, a package's kept configuration goes by purging the package; one administrator prompt.
    void removeAdminItems(const QList<LeftoverItem> &items);
    void removeAdminItems(const QStringList &paths); // entries to move only
    // The last uninstall that moved items to the Trash can be put back (each item to its place,
    // never over something that took it meanwhile).
    bool canUndoRemoval() const { return !m_lastRemoval.isEmpty(); }
    void undoRemoval(Completion completion = {});
    void trash(const QStringList &paths, Completion completion);
    static bool isContainerPath(const QString &path);
    QSet<QString> installedBundleIDs() const;
    static std::optional<QStringList> listFolder(const QString &folder);
    static QString adminStamp();

    void scanOrphans();
    void removeOrphans(const QSet<QString> &ids, Completion completion = {});
    // Whether a name is an installed program's, package's or Flatpak's: the
    // applications' own names, then dpkg's list, the Flatpaks and the programs on the path under
    // the roots. For the orphan scan; the package list is read at the first question.
    static std::function<bool(const QString &)> ownedNames(const QList<ProgramInfo> &apps,
                                                           const ProgramsRoots &roots);

    static std::optional<QString> launchProgram(const QString &plist);

    // Tests: where queued work runs (default: the store's serial queue), how items move.
    void setWorkExecutor(Executor executor);
    void setMover(Mover mover);

Q_SIGNALS:
    void changed();

private:
    void runOnWork(std::function<void()> job);
    // Read-only work the user waits on (a plan, the orphan scan): beside the queue's long passes,
    // never behind them. Tests' executor runs it as queued work.
    void runBeside(std::function<void()> job);
    void publish();
    void finishScan(quint64 generation, const QList<ProgramInfo> &apps,
                    const QHash<QString, QDateTime> &lastUsed, const QSet<QString> &unused,
                    const QHash<QString, QString> &developers);
    void applyHomebrew(const BrewState &state, const QStringList &caskTokens, const QList<CaskInfo> &casks,
                       const QList<BrewFormula> &formulae);
    void applySizes(const QHash<QString, qint64> &sizes, const QHash<QString, QString> &developers,
                    const QHash<QString, QString> &signatures, const QHash<QString, QString> &teamIDs,
                    const QHash<QString, qint64> &cache, bool finished);
    void loadSizeCache();
    // The packages' signatures from one apt-cache query on a global queue: nothing on the store's
    // queue (plans, moves, orphans) waits for apt. Fills in the signatures it answers for.
    void querySignatures();
    // Moves in order; with `stopOnFirstFailure` nothing after a failed first item moves.
    void trashPaths(const QStringList &paths, bool stopOnFirstFailure, Completion completion,
                    std::function<void(const QList<MovedItem> &)> record = {});
    void finishUninstall(const QString &name, int moved, const QStringList &failed);
    // The mover a store starts with: the Trash, or the test roots' stand-in for it.
    static MoveOutcome defaultMover(const QString &path, const std::optional<QString> &fakeTrash);

    const ProgramsRoots m_roots;
    const InstalledApps &m_applications;
    QList<ProgramInfo> m_apps;
    QHash<QString, qint64> m_sizes;
    QHash<QString, QDateTime> m_lastUsed;
    QSet<QString> m_unused;
    QHash<QString, QString> m_developers;
    QHash<QString, QString> m_signatures;
    bool m_scanning = false;
    bool m_sizing = false;
    bool m_signing = false;
    BrewState m_brew;
    bool m_fullDiskAccess = true;
    QList<OrphanGroup> m_orphans;
    QHash<QString, qint64> m_orphanSizes;
    bool m_orphanScanning = false;
    bool m_orphansScanned = false;
    std::optional<QString> m_preparing;
    std::optional<UninstallPlan> m_plan;
    std::optional<QString> m_message;
    std::optional<QString> m_lastCommand;
    QHash<QString, QString> m_teamIDs;
    QStringList m_caskTokens;
    QList<CaskInfo> m_casks;
    QList<BrewFormula> m_formulae;
    std::shared_ptr<std::atomic<quint64>> m_generation; // sizes passes; read by the pass on `work`
    quint64 m_scanGeneration = 0;                       // application scans
    std::optional<QDateTime> m_lastScan;
    double m_lastScanClock = 0;
    QHash<QString, qint64> m_sizeCache;
    QList<MovedItem> m_lastRemoval;

    std::unique_ptr<Dispatch::SerialQueue> m_work;
    Executor m_executor;
    Mover m_mover;
    double m_brewTimeoutScale = 1.0;
};
