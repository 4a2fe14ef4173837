#include "taskmanager/StartupStore.h"

#include "platform/AppleScript.h"
#include "platform/Autostart.h"
#include "platform/DesktopFacts.h"
#include "platform/Dispatch.h"
#include "platform/FileSystem.h"
#include "platform/InstalledApps.h"
#include "platform/LaunchArgs.h"
#include "platform/ProcessTable.h"
#include "programs/ProgramsStore.h"
#include "shared/FileExists.h"
#include "shared/ProductName.h"
#include "taskmanager/StartupSource.h"
#include "taskmanager/TaskManagerFlags.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool isSystemTool(const QString &program)
{
    static const QStringList prefixes{QStringLiteral("/usr/bin/"), QStringLiteral("/bin/"),
                                      QStringLiteral("/usr/sbin/"), QStringLiteral("/sbin/"),
                                      QStringLiteral("/usr/libexec/")};
    for (const QString &prefix : prefixes)
        if (program.startsWith(prefix))
            return true;
    return false;
}

} // namespace

struct StartupStore::ScanResult
{
    QList<StartupItem> items;
    QHash<QString, QString> ownerNames;
    QHash<QString, QString> developers;
    QHash<QString, Metrics> metrics;
    QHash<QString, QString> iconNames;
};

StartupStore::StartupStore(InstalledApps &apps, DesktopFacts &desktop, ProcessTable &processes, QObject *parent)
    : QObject(parent), m_uid(quint32(::getuid())), m_apps(apps), m_desktop(desktop), m_processes(processes),
      m_work(std::make_unique<Dispatch::SerialQueue>(QStringLiteral("tessaran.startup")))
{
}

StartupStore::~StartupStore() = default;

QString StartupStore::testPrefix()
{
    return QStringLiteral("com.tessaran.deneme.");
}

QStringList StartupStore::extraRoots()
{
    const QStringList arguments = LaunchArgs::all();
    QStringList roots;
    for (qsizetype i = 1; i + 1 < arguments.size(); ++i) {
        if (arguments.at(i) == TaskManagerFlags::startupExtra.text())
            roots << QDir::cleanPath(QDir::current().absoluteFilePath(arguments.at(i + 1)));
    }
    return roots;
}

bool StartupStore::safeMode()
{
    return LaunchArgs::has(TaskManagerFlags::startupSafe) || LaunchArgs::has(TaskManagerFlags::startupSelfTest);
}

void StartupStore::runOnWork(std::function<void()> job)
{
    if (m_executor)
        m_executor(std::move(job));
    else
        m_work->async(std::move(job));
}

const QString &StartupStore::queueLabel() const
{
    return m_work->label();
}

void StartupStore::setMessage(const std::optional<QString> &message)
{
    m_message = message;
    Q_EMIT changed();
}

StartupQueries StartupStore::queries() const
{
    return {m_uid, &m_processes, m_timing.printTimeout, m_timing.switchTimeout};
}

StartupRoots StartupStore::roots() const
{
    StartupRoots roots = StartupRoots::forHome(m_home.isEmpty() ? FileSystem::homeFolder() : m_home);
    // An extra folder may hold launch agents or autostart entries; it is read as the user's own.
    roots.userAgents << extraRoots();
    roots.userAutostart << extraRoots();
    return roots;
}

// --- scanning ---

void StartupStore::scan(bool force)
{
    if (!force && m_lastScan && m_scanned && Dispatch::now() - m_lastScanClock < 20.0)
        return;
    if (m_scanning)
        return;
    m_scanning = true;
    const quint64 generation = ++m_generation;
    Q_EMIT changed();
    const StartupRoots scanRoots = roots();
    const StartupQueries queries = this->queries();
    QPointer<StartupStore> self(this);
    // Both outlive the store: they are the program's facilities.
    InstalledApps *apps = &m_apps;
    ProcessTable *table = &m_processes;
    runOnWork([self, scanRoots, queries, generation, apps, table] {
        ScanResult result;
        StartupScan::Details details;
        result.items = StartupScan::scan(scanRoots, {}, {}, {}, &details, &queries);
        StartupScan::findRunning(result.items, queries);
        result.ownerNames = details.names;
        result.iconNames = details.icons;
        QHash<QString, std::optional<QString>> signers; // developer path -> developer, this scan only
        for (StartupItem &item : result.items) {
            if (!item.ownerAppPath) {
                for (const QString &bundleID : std::as_const(item.associatedBundleIDs)) {
                    if (const auto app = apps->urlForApplication(bundleID)) {
                        item.ownerAppPath = *app;
                        break;
                    }
                }
            }
            std::optional<QString> developerPath;
            if (item.ownerAppPath && item.ownerAppPath->endsWith(QLatin1String(".desktop"))) {
                // An application's desktop entry names it already; the program is what is signed.
                if (item.program && !isSystemTool(*item.program))
                    developerPath = item.program;
            } else if (item.ownerAppPath) {
                // The bundle's folder name, as the file manager shows it.
                result.ownerNames.insert(item.id(),
                                         QFileInfo(*item.ownerAppPath).fileName().remove(QStringLiteral(".app")));
                developerPath = item.ownerAppPath;
            } else if (item.helperPath) {
                developerPath = item.helperPath;
            } else if (item.program && !isSystemTool(*item.program)) {
                developerPath = item.program;
            }
            if (!StartupSources::of(item).signaturesNameDevelopers())
                developerPath.reset();
            if (developerPath && developerPath->startsWith(u'/')) {
                auto cached = signers.constFind(*developerPath);
                if (cached == signers.constEnd()) {
                    std::optional<QString> developer;
                    if (fileExists(*developerPath))
                        developer = ProgramsStore::signingInfo(*developerPath).developer;
                    cached = signers.insert(*developerPath, developer);
                }
                if (*cached)
                    result.developers.insert(item.id(), **cached);
            }
            if (item.pid >= 1)
                result.metrics.insert(item.id(), metrics(*table, item.pid));
        }
        Dispatch::mainAsync([self, generation, result] {
            if (self)
                self->accept(generation, result);
        });
    });
}

void StartupStore::accept(quint64 generation, const ScanResult &result)
{
    // A result of a cancelled scan changes nothing; `scanning` belongs to the scan that is current.
    if (generation != m_generation)
        return;
    m_items = result.items;
    for (auto it = result.ownerNames.constBegin(); it != result.ownerNames.constEnd(); ++it)
        m_ownerNames.insert(it.key(), it.value());
    for (auto it = result.developers.constBegin(); it != result.developers.constEnd(); ++it)
        m_developers.insert(it.key(), it.value());
    m_metrics = result.metrics;
    for (auto it = result.iconNames.constBegin(); it != result.iconNames.constEnd(); ++it)
        m_iconNames.insert(it.key(), it.value());
    m_scanning = false;
    m_scanned = true;
    m_lastScan = QDateTime::currentDateTime();
    m_lastScanClock = Dispatch::now();
    Q_EMIT changed();
}

void StartupStore::cancelScan()
{
    ++m_generation;
    m_scanning = false;
    Q_EMIT changed();
}

StartupStore::Metrics StartupStore::metrics(ProcessTable &processes, qint32 pid)
{
    const auto info = processes.fullInfo(pid);
    if (!info)
        return {};
    Metrics metrics;
    metrics.resident = info->residentBytes;
    metrics.cpuSeconds = double(info->cpuNanos) / 1e9;
    metrics.uptime = double(QDateTime::currentMSecsSinceEpoch()) / 1000.0 - double(info->startMicros) / 1e6;
    return metrics;
}

// --- what the tab asks ---

QList<StartupItem> StartupStore::allItems() const
{
    return m_items + m_legacyItems;
}

StartupImpact StartupStore::impact(const StartupItem &item) const
{
    return StartupImpactEstimate::impact(item.state, item.runAtLoad, item.keepAlive, m_metrics.value(item.id()));
}

QString StartupStore::impactDetail(const StartupItem &item) const
{
    return StartupImpactEstimate::detail(m_metrics.value(item.id()), item.runAtLoad, item.keepAlive, item.atBoot);
}

QString StartupStore::displayName(const StartupItem &item) const
{
    if (item.scope == StartupScope::legacyLoginItem)
        return item.label;
    if (const auto it = m_ownerNames.constFind(item.id()); it != m_ownerNames.constEnd())
        return *it;
    return StartupFormat::friendlyName(item.label);
}

std::optional<QString> StartupStore::iconName(const StartupItem &item) const
{
    if (const auto named = m_iconNames.constFind(item.id()); named != m_iconNames.constEnd())
        return *named;
    return std::nullopt;
}

bool StartupStore::canToggle(const StartupItem &item) const
{
    if (!item.plistPath || !StartupCommands::labelUsable(item.label))
        return false;
    return StartupSources::of(item).canSwitch(item) && (!safeMode() || item.label.startsWith(testPrefix()));
}

Autostart::Folders StartupStore::autostartFolders() const
{
    const StartupRoots r = roots();
    return {r.userAutostart, r.systemAutostart};
}

QString StartupStore::autostartPath(const StartupItem &item) const
{
    return Autostart::userPath(item.label + QStringLiteral(".desktop"), autostartFolders());
}

QList<StartupCommands::CommandLine> StartupStore::commands(const StartupItem &item, bool enable) const
{
    return StartupSources::of(item).commands(item, enable, m_uid);
}

// --- switching ---

void StartupStore::toggle(const StartupItem &item, bool enable, Completion completion)
{
    if (!canToggle(item)) {
        // Where it is changed instead: a unit by its manager, anything else in the session settings.
        const QString where = StartupSources::of(item).switchedElsewhere().value_or(
            QStringLiteral("masaüstünün oturum ayarlarını kullanın"));
        setMessage(!StartupCommands::labelUsable(item.label)
                       ? StartupCommands::invalidLabelText
                       : QStringLiteral("Bu öğe ") + ProductName::ablative() + QStringLiteral(" değiştirilemez; ") +
                             where + u'.');
        if (completion)
            completion(false);
        return;
    }
    m_busy.insert(item.id());
    Q_EMIT changed();
    const QList<StartupCommands::CommandLine> lines = commands(item, enable);
    const StartupQueries queries = this->queries();
    const StartupSource *source = &StartupSources::of(item);
    const bool unmanaged = source->switchWaitsForLogin();
    const Autostart::Folders folders = autostartFolders();
    const QStringList desktops = roots().desktops;
    QPointer<StartupStore> self(this);
    runOnWork([self, item, enable, completion, lines, queries, source, folders, unmanaged, desktops] {
        std::optional<QString> error = source->writeSwitch(item, enable, folders);
        // Success only for what the file says now, read as the session will read it.
        const std::optional<QString> notApplied =
            error ? std::nullopt : source->readBack(item, enable, folders, desktops);
        for (const StartupCommands::CommandLine &line : lines) {
            if (line.isEmpty())
                continue;
            if (const std::optional<QString> failed = source->runCommand(item, line, queries)) {
                error = failed;
                break;
            }
        }
        Dispatch::mainAsync([self, item, error, enable, completion, unmanaged, notApplied] {
            if (self)
                self->finishToggle(item, error, enable, completion, unmanaged, notApplied);
            else if (completion)
                completion(!error && !notApplied);
        });
    });
}

void StartupStore::finishToggle(const StartupItem &item, const std::optional<QString> &error, bool enable,
                                const Completion &completion, bool unmanaged,
                                const std::optional<QString> &notApplied)
{
    m_busy.remove(item.id());
    const QString name = displayName(item);
    if (error)
        m_message = u'“' + name + QStringLiteral("” değiştirilemedi — ") + *error;
    else if (notApplied)
        m_message = u'“' + name +
                    (enable ? QStringLiteral("” bu oturumda başlamaz — ") : QStringLiteral("” kapanmadı — ")) +
                    *notApplied + u'.';
    else if (unmanaged)
        m_message = u'“' + name +
                    (enable ? QStringLiteral("” etkinleştirildi") : QStringLiteral("” devre dışı bırakıldı")) +
                    QStringLiteral("; oturum yöneticisi (systemd --user) çalışmadığından bir sonraki oturum "
                                   "açılışında geçerli olur.");
    else if (enable)
        m_message = u'“' + name + QStringLiteral("” etkinleştirildi; oturum açılınca yeniden başlar.");
    else
        m_message = u'“' + name +
                    QStringLiteral("” devre dışı bırakıldı; oturum açılınca başlamaz. Etkinleştir ile geri alınır.");
    Q_EMIT changed();
    scan(true);
    if (completion)
        completion(!error && !notApplied);
}

QString StartupStore::userAutostartFolder() const
{
    return roots().userAutostart.value(0);
}

// --- old login items ---

QString StartupStore::legacyScript()
{
    return QStringLiteral("tell application \"System Events\"\n"
                          "    set out to \"\"\n"
                          "    repeat with i in every login item\n"
                          "        set out to out & (name of i) & tab & (path of i) & linefeed\n"
                          "    end repeat\n"
                          "    return out\n"
                          "end tell");
}

QList<QPair<QString, QString>> StartupStore::legacyPairs(const QString &answer)
{
    QList<QPair<QString, QString>> pairs;
    for (const QString &line : LaunchdDomain::lines(answer)) {
        qsizetype start = 0;
        while (start < line.size() && line.at(start) == u'\t')
            ++start;
        const qsizetype tab = line.indexOf(u'\t', start);
        if (start >= line.size() || tab < 0 || tab + 1 >= line.size())
            continue;
        pairs.append({line.mid(start, tab - start), line.mid(tab + 1)});
    }
    return pairs;
}

void StartupStore::loadLegacyItems()
{
    m_legacyState = {LegacyState::loading, {}};
    Q_EMIT changed();
    QPointer<StartupStore> self(this);
    Dispatch::mainAsync([self] {
        if (!self)
            return;
        const AppleScript::Result result = AppleScript::run(legacyScript());
        if (!result.ok()) {
            self->m_legacyState = {LegacyState::failed, result.error.value_or(QStringLiteral("yanıt yok"))};
            Q_EMIT self->changed();
            return;
        }
        const DesktopFacts &desktop = self->m_desktop;
        auto pidOf = [&desktop](const QString &path) { return desktop.runningApplicationAt(path); };
        self->m_legacyItems = StartupScan::legacyItems(legacyPairs(result.answer.value_or(QString())), pidOf);
        for (const StartupItem &item : std::as_const(self->m_legacyItems)) {
            if (!item.ownerAppPath)
                continue;
            if (const auto developer = ProgramsStore::signingInfo(*item.ownerAppPath).developer)
                self->m_developers.insert(item.id(), *developer);
        }
        self->m_legacyState = {LegacyState::loaded, {}};
        Q_EMIT self->changed();
    });
}
