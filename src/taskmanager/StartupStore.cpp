#include "taskmanager/StartupStore.h"

#include "app/CommandRunner.h"
#include "platform/AppleScript.h"
#include "platform/Desktop.h"
#include "platform/Dispatch.h"
#include "platform/FileSystem.h"
#include "platform/LaunchArgs.h"
#include "platform/ProcessTable.h"
#include "platform/SystemSettings.h"
#include "platform/ToolPaths.h"
#include "platform/Workspace.h"
#include "programs/ProgramsStore.h"
#include "shared/FileExists.h"
#include "taskmanager/LaunchdDomain.h"
#include "taskmanager/TaskManagerFlags.h"

#include <QDir>
#include <QPointer>
#include <unistd.h>

namespace {

StartupStore *g_startupStoreOverride = nullptr;

const QString kLaunchctl = QStringLiteral("/bin/launchctl");

// Command lines name launchctl by its system path; it runs from wherever ToolPaths points.
QString programOf(const QString &word)
{
    return word == kLaunchctl ? ToolPaths::path(QStringLiteral("launchctl")) : word;
}

LaunchdDomain printDomain(const QString &domain, double timeout)
{
    const CommandResult result = CommandRunner::run(programOf(kLaunchctl), {QStringLiteral("print"), domain},
                                                    std::nullopt, std::nullopt, timeout);
    return LaunchdDomain::parse(result.out);
}

QString guiDomain(quint32 uid)
{
    return QStringLiteral("gui/") + QString::number(uid);
}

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
};

StartupStore::StartupStore(QObject *parent)
    : QObject(parent), m_uid(quint32(::getuid())),
      m_work(std::make_unique<Dispatch::SerialQueue>(QStringLiteral("tessaran.startup")))
{
}

StartupStore::~StartupStore() = default;

StartupStore &StartupStore::shared()
{
    if (g_startupStoreOverride)
        return *g_startupStoreOverride;
    static StartupStore *store = new StartupStore();
    return *store;
}

void StartupStore::setShared(StartupStore *store)
{
    g_startupStoreOverride = store;
}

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

StartupRoots StartupStore::roots() const
{
    StartupRoots roots = StartupRoots::forHome(m_home.isEmpty() ? FileSystem::homeFolder() : m_home);
    roots.userAgents << extraRoots();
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
    const quint32 uid = m_uid;
    const Timing timing = m_timing;
    QPointer<StartupStore> self(this);
    runOnWork([self, scanRoots, uid, timing, generation] {
        const LaunchdDomain gui = printDomain(guiDomain(uid), timing.printTimeout);
        const LaunchdDomain system = printDomain(QStringLiteral("system"), timing.printTimeout);
        ScanResult result;
        result.items = StartupScan::scan(scanRoots, gui, system);
        QHash<QString, std::optional<QString>> signers; // developer path -> developer, this scan only
        for (StartupItem &item : result.items) {
            if (!item.ownerAppPath) {
                for (const QString &bundleID : std::as_const(item.associatedBundleIDs)) {
                    if (const auto app = Workspace::shared().urlForApplication(bundleID)) {
                        item.ownerAppPath = *app;
                        break;
                    }
                }
            }
            std::optional<QString> developerPath;
            if (item.ownerAppPath) {
                result.ownerNames.insert(item.id(), Workspace::shared().displayName(*item.ownerAppPath).remove(
                                                        QStringLiteral(".app")));
                developerPath = item.ownerAppPath;
            } else if (item.helperPath) {
                developerPath = item.helperPath;
            } else if (item.program && !isSystemTool(*item.program)) {
                developerPath = item.program;
            }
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
                result.metrics.insert(item.id(), metrics(item.pid));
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

StartupStore::Metrics StartupStore::metrics(qint32 pid)
{
    const auto info = ProcessTable::shared().fullInfo(pid);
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
    return StartupImpactEstimate::detail(m_metrics.value(item.id()), item.runAtLoad, item.keepAlive);
}

QString StartupStore::displayName(const StartupItem &item) const
{
    if (item.scope == StartupScope::legacyLoginItem)
        return item.label;
    if (const auto it = m_ownerNames.constFind(item.id()); it != m_ownerNames.constEnd())
        return *it;
    return StartupFormat::friendlyName(item.label);
}

QImage StartupStore::icon(const StartupItem &item)
{
    const std::optional<QString> path = item.ownerAppPath ? item.ownerAppPath : item.helperPath;
    if (!path)
        return {};
    if (const auto it = m_icons.constFind(*path); it != m_icons.constEnd())
        return *it;
    if (!fileExists(*path))
        return {};
    QImage image = Desktop::shared().iconForFile(*path);
    if (image.isNull())
        return {};
    image = image.scaled(32, 32, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    m_icons.insert(*path, image);
    return image;
}

bool StartupStore::canToggle(const StartupItem &item) const
{
    if (item.scope != StartupScope::userAgent || !item.plistPath || !StartupCommands::labelUsable(item.label))
        return false;
    return !safeMode() || item.label.startsWith(testPrefix());
}

QList<StartupCommands::CommandLine> StartupStore::commands(const StartupItem &item, bool enable) const
{
    if (enable)
        return StartupCommands::enable(item.label, item.plistPath.value_or(QString()), m_uid);
    return StartupCommands::disable(item.label, m_uid);
}

// --- switching ---

void StartupStore::toggle(const StartupItem &item, bool enable, Completion completion)
{
    if (!canToggle(item)) {
        setMessage(!StartupCommands::labelUsable(item.label)
                       ? StartupCommands::invalidLabelText
                       : QStringLiteral("Bu öğe Tessaran'ten değiştirilemez; Oturum Açma Öğeleri ayarını kullanın."));
        if (completion)
            completion(false);
        return;
    }
    m_busy.insert(item.id());
    Q_EMIT changed();
    const QList<StartupCommands::CommandLine> lines = commands(item, enable);
    const quint32 uid = m_uid;
    const Timing timing = m_timing;
    QPointer<StartupStore> self(this);
    runOnWork([self, item, enable, completion, lines, uid, timing] {
        std::optional<QString> error;
        for (const StartupCommands::CommandLine &line : lines) {
            if (line.isEmpty())
                continue;
            const CommandResult result =
                CommandRunner::run(programOf(line.first()), line.mid(1), std::nullopt, std::nullopt,
                                   timing.switchTimeout);
            const bool ran = !result.timedOut && !result.failedToStart;
            bool ok = ran && StartupCommands::succeeded(line, result.status);
            // 5 is launchctl's generic failure: it counts only when the job is loaded now.
            if (!ok && ran && StartupCommands::isGenericBootstrapFailure(line, result.status))
                ok = printDomain(guiDomain(uid), timing.printTimeout).services.contains(item.label);
            if (ok)
                continue;
            const QString detail = result.err.trimmed();
            error = QStringList(line.mid(0, 3)).join(u' ') + QStringLiteral(": ") +
                    (detail.isEmpty() ? QStringLiteral("çıkış ") + QString::number(result.status) : detail);
            break;
        }
        Dispatch::mainAsync([self, item, error, enable, completion] {
            if (self)
                self->finishToggle(item, error, enable, completion);
            else if (completion)
                completion(!error);
        });
    });
}

void StartupStore::finishToggle(const StartupItem &item, const std::optional<QString> &error, bool enable,
                                const Completion &completion)
{
    m_busy.remove(item.id());
    const QString name = displayName(item);
    if (error)
        m_message = u'“' + name + QStringLiteral("” değiştirilemedi — ") + *error;
    else if (enable)
        m_message = u'“' + name + QStringLiteral("” etkinleştirildi; oturum açılınca yeniden başlar.");
    else
        m_message = u'“' + name +
                    QStringLiteral("” devre dışı bırakıldı; oturum açılınca başlamaz. Etkinleştir ile geri alınır.");
    Q_EMIT changed();
    scan(true);
    if (completion)
        completion(!error);
}

void StartupStore::openLoginItemsSettings()
{
    SystemSettings::open(QStringLiteral("x-apple.systempreferences:com.apple.LoginItems-Settings.extension"));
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
            self->m_legacyState = {LegacyState::failed, result.error.value_or(QStringLiteral("System Events yanıt vermedi"))};
            Q_EMIT self->changed();
            return;
        }
        const QList<RunningApplication> running = Desktop::shared().runningApplications();
        auto pidOf = [&running](const QString &path) -> std::optional<qint32> {
            for (const RunningApplication &app : running)
                if (app.bundlePath && *app.bundlePath == path)
                    return app.pid;
            return std::nullopt;
        };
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
