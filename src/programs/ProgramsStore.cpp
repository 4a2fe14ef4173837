#include "programs/ProgramsStore.h"

#include "platform/Dispatch.h"
#include "platform/Metadata.h"
#include "programs/DesktopApps.h"
#include "programs/ProgramScan.h"

#include <QPointer>

// The store itself: its queue, what it publishes, and the application scan.

ProgramsStore::ProgramsStore(ProgramsRoots roots, const InstalledApps &applications, QObject *parent)
    : QObject(parent), m_roots(std::move(roots)), m_applications(applications),
      m_generation(std::make_shared<std::atomic<quint64>>(0)),
      m_work(std::make_unique<Dispatch::SerialQueue>(QStringLiteral("tessaran.programs"))),
      m_mover(&defaultMover)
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
    m_mover = mover ? std::move(mover) : Mover(&defaultMover);
}

void ProgramsStore::runOnWork(std::function<void()> job)
{
    if (m_executor)
        m_executor(std::move(job));
    else
        m_work->async(std::move(job));
}

void ProgramsStore::runBeside(std::function<void()> job)
{
    if (m_executor)
        m_executor(std::move(job));
    else
        Dispatch::globalAsync(std::move(job));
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
        QSet<QString> unused;
        for (const ProgramInfo &app : apps) {
            // A desktop entry's program is used when it starts: its access time, as a bundle's
            // executable's. An entry whose program was not found has no last use.
            const bool entry = app.path.endsWith(QLatin1String(".desktop"));
            if (entry && app.programFile.isEmpty())
                continue;
            const Metadata::LastUse use = Metadata::lastUse(entry ? app.programFile : app.path);
            if (use.date)
                lastUsed.insert(app.path, *use.date);
            else if (use.unused)
                unused.insert(app.path);
        }
        const QHash<QString, QString> developers = DesktopApps::developers(apps, roots);
        Dispatch::mainAsync([self, generation, apps, lastUsed, unused, developers] {
            if (self)
                self->finishScan(generation, apps, lastUsed, unused, developers);
        });
    });
}

std::optional<QDateTime> ProgramsStore::lastUsedDate(const QString &path)
{
    return Metadata::lastUsedDate(path);
}

void ProgramsStore::finishScan(quint64 generation, const QList<ProgramInfo> &apps,
                               const QHash<QString, QDateTime> &lastUsed, const QSet<QString> &unused,
                               const QHash<QString, QString> &developers)
{
    if (generation != m_scanGeneration) {
        m_scanning = false;
        publish();
        return;
    }
    m_apps = withCaskTokens(apps);
    publish();
    m_lastUsed = lastUsed;
    m_unused = unused;
    for (auto it = developers.cbegin(); it != developers.cend(); ++it)
        m_developers.insert(it.key(), it.value());
    publish();
    m_scanning = false;
    publish();
    m_lastScan = QDateTime::currentDateTime();
    m_lastScanClock = Dispatch::now();
    refreshBrew();
    startSizing();
}
