#include "programs/ProgramsStore.h"

#include "platform/AppPaths.h"
#include "platform/DesktopEntry.h"
#include "platform/Dispatch.h"
#include "platform/FileSystem.h"
#include "platform/Metadata.h"
#include "platform/PrivilegedRunner.h"
#include "platform/Process.h"
#include "platform/PropertyList.h"
#include "platform/StaticCode.h"
#include "platform/SystemSettings.h"
#include "platform/ToolPaths.h"
#include "programs/BrewParse.h"
#include "programs/DesktopApps.h"
#include "platform/InstalledApps.h"
#include "programs/LeftoverScan.h"
#include "programs/OrphanScan.h"
#include "programs/ProgramCommands.h"
#include "programs/ProgramFormat.h"
#include "programs/ProgramRemoval.h"
#include "programs/ProgramScan.h"
#include "programs/ProgramTrash.h"
#include "platform/Trash.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QPointer>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <dirent.h>
#include <mutex>
#include <sys/stat.h>

namespace {

bool isInside(const QString &path, const QString &folder)
{
    return !path.isEmpty() && !folder.isEmpty() && path.startsWith(folder + QLatin1Char('/'));
}

// Under test roots nothing leaves the test folder: the item's folder must resolve inside it and
// the Trash must be a real folder directly in it (or not exist yet).
std::optional<QString> testRootRefusal(const QString &path, const QString &fakeTrash)
{
    const QString root = FileSystem::resolvedPath(QFileInfo(fakeTrash).path());
    QString trimmed = path;
    while (trimmed.size() > 1 && trimmed.endsWith(QLatin1Char('/')))
        trimmed.chop(1);
    const QString name = ProgramScan::fileName(trimmed);
    if (root.isEmpty() || name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") ||
        !isInside(FileSystem::resolvedPath(QFileInfo(trimmed).path()) + QLatin1Char('/') + name, root))
        return QStringLiteral("deneme kökünün dışında");
    struct stat st;
    if (::lstat(QFile::encodeName(fakeTrash).constData(), &st) == 0) {
        if (!S_ISDIR(st.st_mode) || FileSystem::resolvedPath(QFileInfo(FileSystem::resolvedPath(fakeTrash)).path()) != root)
            return QStringLiteral("deneme Çöp Sepeti gerçek bir klasör değil");
    }
    return std::nullopt;
}

ProgramsStore::MoveOutcome defaultProgramsMover(const QString &path, const std::optional<QString> &fakeTrash)
{
    if (fakeTrash) {
        if (auto refusal = testRootRefusal(path, *fakeTrash))
            return refusal;
    }
    const ProgramTrash::Moved moved = ProgramTrash::moveToTrash(path, fakeTrash);
    if (moved.error)
        return std::optional<QString>(
            moved.error->message.isEmpty() ? FileSystem::errorText(moved.error->code) : moved.error->message);
    return {std::nullopt, moved.path};
}

// The folder the test roots stand for ("/" of the machine otherwise).
QString programsSystemRoot(const ProgramsRoots &roots)
{
    if (roots.isTestRoot())
        return QFileInfo(roots.home).path();
    return FileSystem::systemPath(QStringLiteral("/"));
}

} // namespace

ProgramsStore::ProgramsStore(ProgramsRoots roots, const InstalledApps &applications, QObject *parent)
    : QObject(parent), m_roots(std::move(roots)), m_applications(applications),
      m_generation(std::make_shared<std::atomic<quint64>>(0)),
      m_work(std::make_unique<Dispatch::SerialQueue>(QStringLiteral("tessaran.programs"))),
      m_mover(&defaultProgramsMover)
{
    loadSizeCache();
}

ProgramsStore::~ProgramsStore()
{
    ++*m_generation; // a running pass stops at its next check
}

void ProgramsStore::setWorkExecutor(Executor executor)
{
    m_executor = std::move(executor);
}

void ProgramsStore::setMover(Mover mover)
{
    m_mover = mover ? std::move(mover) : Mover(&defaultProgramsMover);
}

void ProgramsStore::runOnWork(std::function<void()> job)
{
    if (m_executor)
        m_executor(std::move(job));
    else
        m_work->async(std::move(job));
}

void ProgramsStore::publish()
{
    Q_EMIT changed();
}

void ProgramsStore::setPlan(const std::optional<UninstallPlan> &plan)
{
    m_plan = plan;
    publish();
}

void ProgramsStore::setMessage(const std::optional<QString> &message)
{
    m_message = message;
    publish();
}

// --- refresh and the application scan ---

void ProgramsStore::refresh(bool force)
{
    // Where there is no privacy database, nothing guards the containers: access is not wanting.
    m_fullDiskAccess = isTestMode() || !privacyDatabaseExists(m_roots.home) || probeFullDiskAccess(m_roots.home);
    publish();
    if (!force && m_lastScan && Dispatch::now() - m_lastScanClock < 30.0 && !m_apps.isEmpty()) {
        startSizing();
        return;
    }
    if (m_scanning)
        return;
    m_scanning = true;
    publish();
    const quint64 generation = ++m_scanGeneration;
    const ProgramsRoots roots = m_roots;
    QPointer<ProgramsStore> self(this);
    runOnWork([self, roots, generation] {
        QList<ProgramInfo> apps = ProgramScan::scan(roots);
        QHash<QString, QDateTime> lastUsed;
        for (const ProgramInfo &app : apps) {
            // A desktop entry's program is used when it starts: its access time, as a bundle's
            // executable's. An entry whose program was not found has no last use.
            const bool entry = app.path.endsWith(QLatin1String(".desktop"));
            if (entry && app.programFile.isEmpty())
                continue;
            if (const auto date = lastUsedDate(entry ? app.programFile : app.path))
                lastUsed.insert(app.path, *date);
        }
        Dispatch::mainAsync([self, generation, apps, lastUsed] {
            if (self)
                self->finishScan(generation, apps, lastUsed);
        });
    });
}

std::optional<QDateTime> ProgramsStore::lastUsedDate(const QString &path)
{
    return Metadata::lastUsedDate(path);
}

void ProgramsStore::finishScan(quint64 generation, const QList<ProgramInfo> &apps,
                               const QHash<QString, QDateTime> &lastUsed)
{
    if (generation != m_scanGeneration) {
        m_scanning = false;
        publish();
        return;
    }
    m_apps = withCaskTokens(apps);
    publish();
    m_lastUsed = lastUsed;
    publish();
    m_scanning = false;
    publish();
    m_lastScan = QDateTime::currentDateTime();
    m_lastScanClock = Dispatch::now();
    refreshBrew();
    startSizing();
}

QList<ProgramInfo> ProgramsStore::withCaskTokens(const QList<ProgramInfo> &apps) const
{
    if (m_casks.isEmpty() && m_caskTokens.isEmpty())
        return apps;
    QList<ProgramInfo> result = apps;
    for (ProgramInfo &app : result) {
        if (!app.isProtected && !app.appStore && !app.path.endsWith(QLatin1String(".desktop")))
            app.caskToken = BrewParse::caskToken(ProgramScan::fileName(app.path), m_casks, m_caskTokens);
    }
    return result;
}

std::optional<QString> ProgramsStore::brewPath() const
{
    if (isTestMode())
        return std::nullopt;
    // Homebrew's Apple Silicon and Intel prefixes, then its Linux prefix.
    for (const char *tool : {"brew", "brew-local", "brew-linux"}) {
        const QString path = ToolPaths::path(QString::fromLatin1(tool));
        if (!path.isEmpty() && FileSystem::isExecutableFile(path))
            return path;
    }
    return std::nullopt;
}

std::optional<QString> ProgramsStore::cellarURL() const
{
    const auto brew = brewPath();
    if (!brew)
        return std::nullopt;
    return QFileInfo(QFileInfo(*brew).path()).path() + QStringLiteral("/Cellar");
}

void ProgramsStore::refreshBrew()
{
    const auto path = brewPath();
    if (!path) {
        m_brew = BrewState{isTestMode() ? BrewState::unknown : BrewState::missing, {}};
        publish();
        return;
    }
    if (m_brew.kind == BrewState::loading)
        return;
    m_brew = BrewState{BrewState::loading, {}};
    publish();
    QPointer<ProgramsStore> self(this);
    const QString brew = *path;
    const double scale = m_brewTimeoutScale;
    Dispatch::globalAsync([self, brew, scale] {
        auto decode = [](const QByteArray &bytes) { return QString::fromUtf8(bytes); };
        const BrewRun caskList =
            runBrew(brew, {QStringLiteral("list"), QStringLiteral("--cask"), QStringLiteral("--versions")},
                    15 * scale);
        const BrewRun caskJSON = runBrew(brew,
                                         {QStringLiteral("info"), QStringLiteral("--json=v2"),
                                          QStringLiteral("--installed"), QStringLiteral("--cask")},
                                         20 * scale);
        const BrewRun formulaList =
            runBrew(brew, {QStringLiteral("list"), QStringLiteral("--formula"), QStringLiteral("--versions")},
                    15 * scale);
        const BrewRun leavesRun = runBrew(brew, {QStringLiteral("leaves")}, 15 * scale);

        static const QRegularExpression lineBreaks(
            QStringLiteral("[\\n\\x{000B}\\x{000C}\\r\\x{0085}\\x{2028}\\x{2029}]"));
        const QStringList leafLines = decode(leavesRun.output).split(lineBreaks, Qt::SkipEmptyParts);
        const QSet<QString> leaves(leafLines.begin(), leafLines.end());
        QStringList tokens;
        for (const BrewParse::Versions &pair : BrewParse::versions(decode(caskList.output)))
            tokens << pair.name;
        const QList<CaskInfo> casks = BrewParse::casks(caskJSON.output);
        QList<BrewFormula> formulae;
        for (const BrewParse::Versions &pair : BrewParse::versions(decode(formulaList.output)))
            formulae << BrewFormula{pair.name, pair.versions, leaves.contains(pair.name)};

        BrewState state{BrewState::ready, {}};
        if (caskList.timedOut || formulaList.timedOut) {
            state = BrewState{BrewState::failed, QStringLiteral("Homebrew zaman aşımına uğradı.")};
        } else if (!caskList.started) {
            state = BrewState{BrewState::failed, QStringLiteral("Homebrew başlatılamadı.")};
        } else {
            for (const BrewRun *run : {&caskList, &formulaList}) {
                if (run->status != 0) {
                    state =
                        BrewState{BrewState::failed,
                                  QStringLiteral("Homebrew hata verdi (çıkış kodu %1).").arg(run->status)};
                    break;
                }
            }
        }
        Dispatch::mainAsync([self, state, tokens, casks, formulae] {
            if (self)
                self->applyHomebrew(state, tokens, casks, formulae);
        });
    });
}

ProgramsStore::BrewRun ProgramsStore::runBrew(const QString &brew, const QStringList &arguments,
                                              double timeout)
{
    Process::Launch launch;
    launch.program = brew;
    launch.arguments = arguments;
    launch.environment = QMap<QString, QString>{
        {QStringLiteral("HOME"), FileSystem::homeFolder()},
        {QStringLiteral("PATH"),
         QStringLiteral("/opt/homebrew/bin:/usr/local/bin:/home/linuxbrew/.linuxbrew/bin:"
                        "/usr/bin:/bin:/usr/sbin:/sbin")},
        {QStringLiteral("HOMEBREW_NO_AUTO_UPDATE"), QStringLiteral("1")},
        {QStringLiteral("HOMEBREW_NO_ANALYTICS"), QStringLiteral("1")},
        {QStringLiteral("HOMEBREW_NO_ENV_HINTS"), QStringLiteral("1")},
        {QStringLiteral("LANG"), QStringLiteral("en_US.UTF-8")},
    };
    BrewRun result;
    auto process = Process::spawn(launch);
    if (!process) {
        result.started = false;
        return result;
    }
    std::mutex lock;
    // The casks' JSON grows with every installed cask: a generous cap, but a cap.
    result.timedOut = process->waitCollecting(
        timeout, process->cappedReader(result.output, &lock, 16 * Process::outputCap), Process::discardingReader(),
        1.0, 0.5);
    result.status = process->terminationStatus();
    return result;
}

void ProgramsStore::applyHomebrew(const BrewState &state, const QStringList &caskTokens,
                                  const QList<CaskInfo> &casks, const QList<BrewFormula> &formulae)
{
    m_brew = state;
    publish();
    m_caskTokens = caskTokens;
    m_casks = casks;
    m_formulae = formulae;
    publish();
    m_apps = withCaskTokens(m_apps);
    publish();
    startSizing();
}

// --- sizes and the size cache ---

QString ProgramsStore::sizeCacheURL() const
{
    if (isTestMode())
        return QFileInfo(m_roots.home).path() + QStringLiteral("/program-sizes.json");
    return AppPaths::cacheDir() + QStringLiteral("/ProgramSizes.json");
}

void ProgramsStore::loadSizeCache()
{
    m_sizeCache.clear();
    const auto bytes = ProgramScan::readSmallFile(sizeCacheURL());
    if (!bytes)
        return;
    const QJsonDocument document = QJsonDocument::fromJson(*bytes);
    if (!document.isObject())
        return;
    QHash<QString, qint64> cache;
    const QJsonObject object = document.object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        const QJsonValue value = it.value();
        // Integers only: a fraction or a number past 2^53 does not decode.
        if (!value.isDouble())
            return;
        const double number = value.toDouble();
        if (number != std::floor(number) || std::fabs(number) > 9007199254740992.0)
            return;
        cache.insert(it.key(), qint64(number));
    }
    m_sizeCache = cache;
}

void ProgramsStore::startSizing()
{
    const quint64 generation = ++*m_generation;
    struct Item
    {
        QString path;
        QString key;
        bool sign;
        std::optional<ProgramInfo> app;
        QString stamp; // whose modification date keys the size
    };
    QList<Item> candidates;
    for (const ProgramInfo &app : std::as_const(m_apps))
        candidates << Item{app.path, {}, true, app, DesktopApps::sizeStamp(app, m_roots)};
    if (const auto cellar = cellarURL(); cellar && QFileInfo(*cellar).isDir()) {
        for (const BrewFormula &formula : std::as_const(m_formulae)) {
            if (formula.name.isEmpty() || formula.name.contains(QLatin1Char('/')) ||
                formula.name == QLatin1String(".") || formula.name == QLatin1String(".."))
                continue; // only a plain folder name inside the Cellar
            candidates << Item{*cellar + QLatin1Char('/') + formula.name, {}, false, std::nullopt, {}};
        }
    }
    QList<Item> work;
    QSet<QString> workPaths;
    QHash<QString, qint64> known;
    for (Item &item : candidates) {
        struct stat st;
        std::optional<QDateTime> modified;
        if (::lstat(QFile::encodeName(item.stamp.isEmpty() ? item.path : item.stamp).constData(), &st) == 0)
            modified = QDateTime::fromMSecsSinceEpoch(qint64(st.st_mtim.tv_sec) * 1000 +
                                                      st.st_mtim.tv_nsec / 1000000);
        item.key = ProgramScan::sizeKey(item.path, modified);
        if (const auto cached = m_sizeCache.constFind(item.key); cached != m_sizeCache.constEnd()) {
            known.insert(item.path, *cached);
        } else if (!m_sizes.contains(item.path)) {
            work << item;
            workPaths.insert(item.path);
        }
        if (item.sign && !m_developers.contains(item.path) && !workPaths.contains(item.path)) {
            work << item;
            workPaths.insert(item.path);
        }
    }
    for (auto it = known.cbegin(); it != known.cend(); ++it)
        m_sizes.insert(it.key(), it.value());
    publish();
    if (work.isEmpty()) {
        m_sizing = false;
        publish();
        return;
    }
    m_sizing = true;
    publish();
    const QHash<QString, qint64> cache = m_sizeCache;
    const std::shared_ptr<std::atomic<quint64>> counter = m_generation;
    QPointer<ProgramsStore> self(this);
    const ProgramsRoots roots = m_roots;
    runOnWork([self, work, generation, cache, counter, roots] {
        auto superseded = [&] { return counter->load() != generation; };
        QHash<QString, qint64> sizes, cacheBatch;
        QHash<QString, QString> developers, teamIDs;
        double lastHandOver = Dispatch::now();
        auto handOver = [&](bool finished) {
            Dispatch::mainAsync([self, sizes, developers, teamIDs, cacheBatch, finished] {
                if (self)
                    self->applySizes(sizes, developers, teamIDs, cacheBatch, finished);
            });
            sizes.clear();
            developers.clear();
            teamIDs.clear();
            cacheBatch.clear();
        };
        for (const Item &item : work) {
            if (superseded()) {
                handOver(false);
                return;
            }
            if (cache.isEmpty() || !cache.contains(item.key)) {
                if (const auto size = item.app ? DesktopApps::size(*item.app, roots, superseded)
                                               : ProgramScan::folderSize(item.path, superseded)) {
                    sizes.insert(item.path, *size);
                    cacheBatch.insert(item.key, *size);
                }
            }
            if (item.sign) {
                const SigningInfo info = item.app ? signingInfo(*item.app, roots) : signingInfo(item.path);
                if (info.developer) {
                    developers.insert(item.path, *info.developer);
                    if (info.teamID)
                        teamIDs.insert(item.path, *info.teamID);
                }
            }
            if (Dispatch::now() - lastHandOver > 0.6) {
                handOver(false);
                lastHandOver = Dispatch::now();
            }
        }
        handOver(true);
    });
}

void ProgramsStore::cancelSizing()
{
    ++*m_generation;
    m_sizing = false;
    publish();
}

void ProgramsStore::applySizes(const QHash<QString, qint64> &sizes, const QHash<QString, QString> &developers,
                               const QHash<QString, QString> &teamIDs, const QHash<QString, qint64> &cache,
                               bool finished)
{
    for (auto it = sizes.cbegin(); it != sizes.cend(); ++it)
        m_sizes.insert(it.key(), it.value());
    for (auto it = developers.cbegin(); it != developers.cend(); ++it)
        m_developers.insert(it.key(), it.value());
    for (auto it = teamIDs.cbegin(); it != teamIDs.cend(); ++it)
        m_teamIDs.insert(it.key(), it.value());
    for (auto it = cache.cbegin(); it != cache.cend(); ++it)
        m_sizeCache.insert(it.key(), it.value());
    publish();
    if (finished) {
        m_sizing = false;
        publish();
        saveSizeCache();
    }
}

void ProgramsStore::saveSizeCache()
{
    QSet<QString> listed;
    for (const ProgramInfo &app : std::as_const(m_apps))
        listed.insert(app.path);
    if (const auto cellar = cellarURL()) {
        for (const BrewFormula &formula : std::as_const(m_formulae))
            listed.insert(*cellar + QLatin1Char('/') + formula.name);
    }
    QJsonObject object;
    for (auto it = m_sizeCache.cbegin(); it != m_sizeCache.cend(); ++it) {
        const QString pathPart = it.key().split(QLatin1Char('|'), Qt::SkipEmptyParts).value(0);
        if (listed.contains(pathPart))
            object.insert(it.key(), double(it.value()));
    }
    const QString file = sizeCacheURL();
    FileSystem::makePath(QFileInfo(file).path());
    FileSystem::atomicWrite(file, QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// --- signatures and Full Disk Access ---

ProgramsStore::SigningInfo ProgramsStore::signingInfo(const QString &path)
{
    const auto information = StaticCode::signingInformation(path);
    if (!information)
        return {};
    SigningInfo info;
    info.teamID = information->teamIdentifier;
    if (!information->certificates || information->certificates->isEmpty() ||
        !information->certificates->first()) {
        info.developer = QStringLiteral("İmzasız / yerel imza");
        return info;
    }
    info.developer = ProgramFormat::developerName(*information->certificates->first());
    return info;
}

ProgramsStore::SigningInfo ProgramsStore::signingInfo(const ProgramInfo &app, const ProgramsRoots &roots)
{
    if (auto vouched = DesktopApps::signature(app, roots))
        return SigningInfo{std::move(vouched), std::nullopt};
    return signingInfo(app.path);
}

bool ProgramsStore::privacyDatabaseExists(const QString &home)
{
    struct stat info
    {
    };
    const QByteArray folder =
        QFile::encodeName(home + QStringLiteral("/Library/Application Support/com.apple.TCC"));
    return ::lstat(folder.constData(), &info) == 0;
}

bool ProgramsStore::probeFullDiskAccess(const QString &home)
{
    const QByteArray folder =
        QFile::encodeName(home + QStringLiteral("/Library/Application Support/com.apple.TCC"));
    DIR *dir = ::opendir(folder.constData());
    if (!dir)
        return false;
    errno = 0;
    while (::readdir(dir)) {
    }
    const bool listed = errno == 0;
    ::closedir(dir);
    return listed;
}

void ProgramsStore::openFullDiskAccessSettings()
{
    SystemSettings::open(
        QStringLiteral("x-apple.systempreferences:com.apple.preference.security?Privacy_AllFiles"));
}

// --- plans and removal ---

bool ProgramsStore::isContainerPath(const QString &path)
{
    return path.contains(QLatin1String("/Library/Containers/")) ||
           path.contains(QLatin1String("/Library/Group Containers/"));
}

QSet<QString> ProgramsStore::installedBundleIDs() const
{
    QSet<QString> ids;
    for (const ProgramInfo &app : m_apps) {
        if (app.bundleID)
            ids.insert(*app.bundleID);
    }
    return ids;
}

std::optional<QStringList> ProgramsStore::listFolder(const QString &folder)
{
    return ProgramScan::list(folder);
}

QString ProgramsStore::adminStamp()
{
    return QLocale(QLocale::English, QLocale::UnitedStates)
        .toString(QDateTime::currentDateTime(), QStringLiteral("yyyyMMdd-HHmmss"));
}

void ProgramsStore::preparePlan(const ProgramInfo &app)
{
    if (app.isProtected || m_preparing)
        return;
    m_preparing = app.path;
    publish();
    const ProgramsRoots roots = m_roots;
    const QSet<QString> installed = installedBundleIDs();
    const std::optional<QString> teamID = m_teamIDs.contains(app.path)
                                              ? std::optional<QString>(m_teamIDs.value(app.path))
                                              : signingInfo(app.path).teamID;
    const bool fullDiskAccess = m_fullDiskAccess;
    // Names other applications own keep their entries; applications of the same package go with it.
    QSet<QString> otherKeys;
    for (const ProgramInfo &other : std::as_const(m_apps)) {
        if (other.path == app.path || (app.package && other.package == app.package))
            continue;
        otherKeys.unite(LeftoverScan::ownerKeys(other));
    }
    otherKeys.subtract(LeftoverScan::ownerKeys(app));
    QPointer<ProgramsStore> self(this);
    runOnWork([self, app, roots, installed, teamID, fullDiskAccess, otherKeys] {
        UninstallPlan plan;
        plan.app = app;
        plan.leftovers =
            LeftoverScan::scan(app, teamID, roots, installed, &ProgramsStore::listFolder, otherKeys);
        plan.command = ProgramRemoval::commandLine(app);
        if (ProgramRemoval::kind(app) == ProgramRemoval::Kind::trash) {
            plan.trashItems = ProgramRemoval::trashItems(app, roots.home);
        } else if (ProgramRemoval::kind(app) == ProgramRemoval::Kind::package &&
                   !ProgramRemoval::refusal(app)) {
            const ProgramRemoval::Simulation simulation = ProgramRemoval::simulate(*app.package);
            plan.dependents = simulation.dependents;
            plan.simulationError = simulation.error;
        }
        for (const QString &item : std::as_const(plan.trashItems)) {
            if (item == app.path)
                continue;
            if (const auto size = ProgramScan::folderSize(item))
                plan.sizes.insert(item, *size);
        }
        for (const LeftoverItem &item : plan.leftovers) {
            if (!fullDiskAccess && isContainerPath(item.path))
                continue;
            if (const auto size = ProgramScan::folderSize(item.path))
                plan.sizes.insert(item.path, *size);
        }
        if (const auto size = ProgramScan::folderSize(app.path))
            plan.sizes.insert(app.path, *size);
        Dispatch::mainAsync([self, plan] {
            if (!self)
                return;
            self->m_preparing = std::nullopt;
            self->m_plan = plan;
            self->publish();
        });
    });
}

void ProgramsStore::trash(const QStringList &paths, Completion completion)
{
    trashPaths(paths, false, std::move(completion));
}

void ProgramsStore::trashPaths(const QStringList &paths, bool stopOnFirstFailure, Completion completion,
                               std::function<void(const QList<MovedItem> &)> record)
{
    const std::optional<QString> fakeTrash = m_roots.fakeTrash;
    const Mover mover = m_mover;
    runOnWork([paths, fakeTrash, mover, stopOnFirstFailure, completion, record] {
        int moved = 0;
        QStringList failed;
        QList<MovedItem> items;
        for (qsizetype i = 0; i < paths.size(); ++i) {
            const MoveOutcome outcome = mover(paths[i], fakeTrash);
            if (outcome.error) {
                failed << ProgramScan::fileName(paths[i]);
                if (i == 0 && stopOnFirstFailure)
                    break;
                continue;
            }
            ++moved;
            if (!outcome.destination.isEmpty())
                items << MovedItem{paths[i], outcome.destination};
        }
        Dispatch::mainAsync([completion, moved, failed, record, items] {
            if (record)
                record(items);
            if (completion)
                completion(moved, failed);
        });
    });
}

void ProgramsStore::undoRemoval(Completion completion)
{
    const QList<MovedItem> items = m_lastRemoval;
    m_lastRemoval.clear();
    publish();
    const bool realTrash = !m_roots.fakeTrash.has_value();
    QPointer<ProgramsStore> self(this);
    runOnWork([self, items, realTrash, completion] {
        int back = 0;
        QStringList failed;
        for (const MovedItem &item : items) {
            FileSystem::makePath(QFileInfo(item.original).path());
            if (FileSystem::renameNoReplace(item.trashed, item.original)) {
                failed << ProgramScan::fileName(item.original);
                continue;
            }
            ++back;
            if (realTrash)
                FileSystem::forgetTrashed(item.trashed);
        }
        Dispatch::mainAsync([self, back, failed, completion] {
            if (!self)
                return;
            if (failed.isEmpty())
                self->setMessage(QString::number(back) + QStringLiteral(" öğe yerine geri kondu."));
            else
                self->setMessage(QString::number(back) + QStringLiteral(" öğe geri kondu; konamayan: ") +
                                 failed.join(QStringLiteral(", ")));
            self->refresh(true);
            if (completion)
                completion(back, failed);
        });
    });
}

void ProgramsStore::finishUninstall(const QString &name, int moved, const QStringList &failed)
{
    QList<ProgramInfo> kept;
    for (const ProgramInfo &app : std::as_const(m_apps)) {
        if (ProgramScan::exists(app.path))
            kept << app;
    }
    m_apps = kept;
    publish();
    if (failed.isEmpty())
        setMessage(QStringLiteral("“") + name + QStringLiteral("” ve ") + QString::number(moved - 1) +
                   QStringLiteral(" artık Çöp Sepeti'ne taşındı. Geri almak için Çöp Sepeti › Geri Koy."));
    else
        setMessage(QString::number(moved) + QStringLiteral(" öğe taşındı; taşınamayan: ") +
                   failed.join(QStringLiteral(", ")));
}

void ProgramsStore::uninstall(const UninstallPlan &plan, const QSet<QString> &selected, Completion completion)
{
    if (plan.app.isProtected)
        return;
    // Only the latest removal can be put back; the button must not undo an older one.
    m_lastRemoval.clear();
    QStringList leftovers;
    for (const LeftoverItem &item : plan.leftovers) {
        if (!item.needsAdmin && selected.contains(item.path))
            leftovers << item.path;
    }
    const QString name = plan.app.name;
    QPointer<ProgramsStore> self(this);
    auto record = [self](const QList<MovedItem> &items) {
        if (!self)
            return;
        self->m_lastRemoval = items;
        self->publish();
    };
    if (ProgramRemoval::kind(plan.app) == ProgramRemoval::Kind::trash) {
        // The entry (or bundle) first: one that stays keeps its program and leftovers, which would
        // be orphaned from a working application.
        QStringList own = plan.trashItems.isEmpty() ? QStringList{plan.app.path} : plan.trashItems;
        const qsizetype ownCount = own.size();
        trashPaths(
            own + leftovers, true,
            [self, name, completion, ownCount](int moved, const QStringList &failed) {
                if (!self)
                    return;
                // The message counts the leftovers beside the application itself.
                const int extra = int(ownCount) - 1;
                self->finishUninstall(name, failed.isEmpty() ? moved - extra : moved, failed);
                if (completion)
                    completion(moved, failed);
            },
            record);
        return;
    }
    // A package or a Flatpak: its manager removes it; the chosen leftovers follow only when it did.
    if (const std::optional<QString> refused = ProgramRemoval::refusal(plan.app)) {
        setMessage(*refused);
        if (completion)
            Dispatch::mainAsync([completion] { completion(0, {}); });
        return;
    }
    const QString command = ProgramRemoval::commandLine(plan.app);
    m_lastCommand = command;
    publish();
    if (isTestMode()) {
        setMessage(QStringLiteral("Deneme kipi: kaldırma komutu çalıştırılmadı: ") + command);
        if (completion)
            Dispatch::mainAsync([completion] { completion(0, {}); });
        return;
    }
    const ProgramInfo app = plan.app;
    Dispatch::globalAsync([self, app, leftovers, name, completion, record] {
        const ProgramRemoval::Outcome outcome = ProgramRemoval::run(app);
        Dispatch::mainAsync([self, outcome, leftovers, name, completion, record] {
            if (!self)
                return;
            if (!outcome.ran || outcome.status != 0) {
                // pkexec ends with 126 when the password dialog is dismissed, 127 when not allowed.
                if (outcome.ran && (outcome.status == 126 || outcome.status == 127))
                    self->setMessage(QStringLiteral("Yönetici işlemi yapılmadı."));
                else if (!outcome.ran)
                    self->setMessage(
                        QStringLiteral("Kaldırma komutu çalıştırılamadı ya da zaman aşımına uğradı."));
                else
                    self->setMessage(QStringLiteral("Kaldırma komutu başarısız oldu (çıkış kodu %1).")
                                         .arg(outcome.status));
                if (completion)
                    completion(0, {});
                return;
            }
            self->trashPaths(
                leftovers, false,
                [self, name, completion](int moved, const QStringList &failed) {
                    if (!self)
                        return;
                    QList<ProgramInfo> kept;
                    for (const ProgramInfo &other : std::as_const(self->m_apps)) {
                        if (ProgramScan::exists(other.path))
                            kept << other;
                    }
                    self->m_apps = kept;
                    self->publish();
                    if (failed.isEmpty())
                        self->setMessage(QStringLiteral("“") + name + QStringLiteral("” kaldırıldı; ") +
                                         QString::number(moved) +
                                         QStringLiteral(" artık Çöp Sepeti'ne taşındı."));
                    else
                        self->setMessage(QStringLiteral("“") + name + QStringLiteral("” kaldırıldı; ") +
                                         QString::number(moved) +
                                         QStringLiteral(" artık taşındı; taşınamayan: ") +
                                         failed.join(QStringLiteral(", ")));
                    if (completion)
                        completion(moved, failed);
                },
                record);
        });
    });
}

void ProgramsStore::removeAdminItems(const QStringList &requested)
{
    m_lastRemoval.clear();
    // Only whole first-level entries of the system Library's category folders.
    QStringList paths;
    for (const QString &path : requested) {
        const QString name = ProgramScan::fileName(path);
        if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") ||
            path.endsWith(QLatin1Char('/')))
            continue;
        const QString parent = path.left(path.size() - name.size() - 1);
        for (const LeftoverScan::Category &category : LeftoverScan::systemCategories()) {
            if (parent == m_roots.systemLibrary + QLatin1Char('/') + category.dir) {
                paths << path;
                break;
            }
        }
    }
    const QStringList names = ProgramCommands::adminTrashNames(paths, adminStamp());
    if (isTestMode()) {
        // Shown, not run: the places the items would take in the home Trash.
        QStringList destinations;
        for (const QString &name : names)
            destinations << FileSystem::homeTrashFolder() + QStringLiteral("/files/") + name;
        m_lastCommand = ProgramCommands::adminShellCommand(paths, destinations);
        publish();
        setMessage(QStringLiteral("Deneme kipi: yönetici komutu çalıştırılmadı."));
        return;
    }
    // Each item goes to the Trash of its own volume; its info file is written now, as the user, so
    // the Trash lists it and can put it back.
    QStringList moving, destinations, infoFiles;
    for (qsizetype i = 0; i < paths.size(); ++i) {
        const FileSystem::TrashSlot slot = FileSystem::reserveTrashSlot(paths.at(i), names.at(i));
        if (slot.error)
            continue;
        moving << paths.at(i);
        destinations << slot.target;
        infoFiles << slot.infoPath;
    }
    m_lastCommand = ProgramCommands::adminShellCommand(moving, destinations);
    publish();
    const QString script = ProgramCommands::adminScript(moving, destinations);
    QPointer<ProgramsStore> self(this);
    Dispatch::globalAsync([self, script, paths, moving, infoFiles] {
        const PrivilegedRunner::Result result =
            moving.isEmpty() ? PrivilegedRunner::Result{} : PrivilegedRunner::run(script);
        QStringList left;
        // The script reports only its last command, so look for what stayed; an item that stayed
        // gives its reserved place in the Trash back.
        for (qsizetype i = 0; i < moving.size(); ++i)
            if (FileSystem::exists(moving.at(i)))
                QFile::remove(infoFiles.at(i));
        if (result.ok() || moving.isEmpty()) {
            for (const QString &path : paths) {
                if (FileSystem::exists(path))
                    left << ProgramScan::fileName(path);
            }
        }
        Dispatch::mainAsync([self, result, left] {
            if (!self)
                return;
            if (!result.ok())
                self->setMessage(QStringLiteral("Yönetici işlemi yapılmadı."));
            else if (!left.isEmpty())
                self->setMessage(QStringLiteral("Yönetici işlemi tamamlanmadı; taşınamayan: ") +
                                 left.join(QStringLiteral(", ")));
            else
                self->setMessage(QStringLiteral("Sistem artıkları Çöp Sepeti'ne taşındı."));
        });
    });
}

// --- orphans ---

std::optional<QString> ProgramsStore::launchProgram(const QString &plist)
{
    const auto bytes = ProgramScan::readSmallFile(plist);
    if (!bytes)
        return std::nullopt;
    const auto parsed = PropertyList::parse(*bytes);
    if (!parsed || parsed->typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    const QVariantMap map = parsed->toMap();
    const QVariant program = map.value(QStringLiteral("Program"));
    if (program.typeId() == QMetaType::QString)
        return program.toString();
    const QVariant arguments = map.value(QStringLiteral("ProgramArguments"));
    if (arguments.typeId() == QMetaType::QVariantList) {
        const QVariantList list = arguments.toList();
        const bool allText = std::all_of(list.cbegin(), list.cend(),
                                         [](const QVariant &v) { return v.typeId() == QMetaType::QString; });
        if (!list.isEmpty() && allText)
            return list.first().toString();
    }
    return std::nullopt;
}

void ProgramsStore::scanOrphans()
{
    if (m_orphanScanning)
        return;
    m_orphanScanning = true;
    publish();
    const bool testMode = isTestMode();
    const bool fullDiskAccess = m_fullDiskAccess;
    const QSet<QString> installedNow = installedBundleIDs();
    const ProgramsRoots roots = m_roots;
    const std::function<bool(const QString &)> owned = ownedNames(m_apps, m_roots);
    const InstalledApps *applications = &m_applications;
    QPointer<ProgramsStore> self(this);
    runOnWork([self, testMode, fullDiskAccess, installedNow, roots, owned, applications] {
        QSet<QString> installed = installedNow;
        if (installed.isEmpty()) {
            for (const ProgramInfo &app : ProgramScan::scan(roots)) {
                if (app.bundleID)
                    installed.insert(*app.bundleID);
            }
        }
        OrphanScan::Functions functions;
        // A test copy's identifier says nothing about what the machine has installed.
        functions.isRegistered = [testMode, applications](const QString &id) {
            return !testMode && applications->urlForApplication(id).has_value();
        };
        functions.launchProgram = &ProgramsStore::launchProgram;
        functions.exists = &ProgramScan::exists;
        functions.list = &ProgramsStore::listFolder;
        functions.owned = owned;
        const QList<OrphanGroup> groups = OrphanScan::scan(roots, installed, functions);
        QHash<QString, qint64> sizes;
        for (const OrphanGroup &group : groups) {
            qint64 total = 0;
            bool incomplete = false;
            for (const LeftoverItem &item : group.items) {
                if (!fullDiskAccess && isContainerPath(item.path)) {
                    incomplete = true;
                    continue;
                }
                total += ProgramScan::folderSize(item.path).value_or(0);
            }
            if (!incomplete || total > 0)
                sizes.insert(group.id, total);
        }
        Dispatch::mainAsync([self, groups, sizes] {
            if (!self)
                return;
            self->m_orphans = groups;
            self->publish();
            self->m_orphanSizes = sizes;
            self->publish();
            self->m_orphanScanning = false;
            self->publish();
            self->m_orphansScanned = true;
            self->publish();
        });
    });
}

std::function<bool(const QString &)> ProgramsStore::ownedNames(const QList<ProgramInfo> &apps,
                                                               const ProgramsRoots &roots)
{
    QSet<QString> names;
    for (const ProgramInfo &app : apps) {
        names.unite(LeftoverScan::ownerKeys(app));
        for (const QString &name : app.allNames()) {
            const QString lower = name.toLower();
            names << lower << QString(lower).remove(QLatin1Char(' '))
                  << QString(lower).replace(QLatin1Char(' '), QLatin1Char('-'));
        }
    }
    const QString root = programsSystemRoot(roots);
    auto under = [root](const QString &relative) {
        return QDir::cleanPath(root + QLatin1Char('/') + relative);
    };
    // The package list is read once, on the scan's queue, when first asked.
    struct Packages
    {
        std::once_flag once;
        QSet<QString> names;
    };
    auto packages = std::make_shared<Packages>();
    return [names, roots, under, packages](const QString &name) {
        if (name.isEmpty() || name.contains(QLatin1Char('/')))
            return false;
        const QString lower = name.toLower();
        if (names.contains(lower))
            return true;
        std::call_once(packages->once, [&] {
            // "name.list" or "name:arch.list" for every installed package.
            for (const QString &entry :
                 ProgramScan::list(under(QStringLiteral("var/lib/dpkg/info"))).value_or(QStringList())) {
                if (entry.endsWith(QLatin1String(".list")))
                    packages->names.insert(entry.chopped(5).section(QLatin1Char(':'), 0, 0).toLower());
            }
        });
        if (packages->names.contains(lower))
            return true;
        if (ProgramScan::exists(roots.flatpakSystemDir + QStringLiteral("/app/") + name) ||
            ProgramScan::exists(roots.flatpakUserDir + QStringLiteral("/app/") + name))
            return true;
        if (roots.isTestRoot()) {
            for (const char *folder : {"usr/bin", "usr/local/bin", "bin", "usr/games"}) {
                if (ProgramScan::exists(under(QString::fromLatin1(folder)) + QLatin1Char('/') + name))
                    return true;
            }
            return ProgramScan::exists(roots.home + QStringLiteral("/.local/bin/") + name);
        }
        return !findExecutable(name).isEmpty();
    };
}

void ProgramsStore::removeOrphans(const QSet<QString> &ids, Completion completion)
{
    m_lastRemoval.clear();
    QStringList paths;
    for (const OrphanGroup &group : std::as_const(m_orphans)) {
        if (!ids.contains(group.id))
            continue;
        for (const LeftoverItem &item : group.items)
            paths << item.path;
    }
    QPointer<ProgramsStore> self(this);
    trash(paths, [self, completion](int moved, const QStringList &failed) {
        if (!self)
            return;
        QList<OrphanGroup> kept;
        for (const OrphanGroup &group : std::as_const(self->m_orphans)) {
            const bool anyLeft =
                std::any_of(group.items.cbegin(), group.items.cend(),
                            [](const LeftoverItem &item) { return ProgramScan::exists(item.path); });
            if (anyLeft)
                kept << group;
        }
        self->m_orphans = kept;
        self->publish();
        if (failed.isEmpty())
            self->setMessage(QString::number(moved) + QStringLiteral(" artık Çöp Sepeti'ne taşındı."));
        else
            self->setMessage(QString::number(moved) + QStringLiteral(" taşındı; taşınamayan: ") +
                             failed.join(QStringLiteral(", ")));
        if (completion)
            completion(moved, failed);
    });
}
