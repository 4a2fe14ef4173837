#include "doctor/DoctorStore.h"

#include "doctor/DoctorFlags.h"
#include "doctor/DoctorFormat.h"
#include "platform/Dispatch.h"
#include "platform/FileSystem.h"
#include "platform/LaunchArgs.h"
#include "platform/SystemInfo.h"

#include <cstdio>
#include <cstdlib>

namespace {

constexpr double kDrStaleAfter = 60.0;

// The facts the "brew" row shows, read back so "brew doctor" can be added without a new run.
struct DrBrewFacts
{
    std::optional<qint64> outdated;
    std::optional<QString> prefix;
    bool onShellPath = true;
};

DrBrewFacts drBrewFactsOf(const DoctorCheck &check)
{
    static const QString upToDate = QStringLiteral("Bütün paketler güncel");
    static const QString upgradable = QStringLiteral(" paket güncellenebilir");
    static const QString location = QStringLiteral("Konum: ");
    DrBrewFacts facts;
    for (const QString &detail : check.details) {
        if (facts.outdated)
            break;
        if (detail == upToDate) {
            facts.outdated = 0;
        } else if (detail.endsWith(upgradable)) {
            facts.outdated = DoctorParse::number(detail.section(QLatin1Char(' '), 0, 0));
        }
    }
    for (const QString &detail : check.details) {
        if (detail.startsWith(location)) {
            facts.prefix = detail.mid(location.size());
            break;
        }
    }
    facts.onShellPath = !check.summary.contains(QStringLiteral("PATH'te değil"));
    return facts;
}

} // namespace

DoctorStore::DoctorStore(QObject *parent)
    : QObject(parent), m_checks(DoctorCatalog::pendingChecks(macSystem())), m_home(FileSystem::homeFolder()),
      m_arm64(SystemInfo::appleSilicon()), m_work(&DoctorStore::startProbes)
{
}

void DoctorStore::runPrintIfRequested(const std::function<DoctorStore &()> &store)
{
    if (LaunchArgs::has(DoctorFlags::print))
        store().refreshIfStale();
}

void DoctorStore::publish()
{
    Q_EMIT changed();
}

void DoctorStore::setMessage(const std::optional<QString> &message)
{
    if (m_message == message)
        return;
    m_message = message;
    publish();
}

void DoctorStore::refreshIfStale()
{
    if (m_lastRun && Dispatch::now() - m_lastRunClock < kDrStaleAfter)
        return;
    run();
}

void DoctorStore::run()
{
    if (m_running)
        return;
    const int generation = ++m_generation;
    m_running = true;
    m_checks = DoctorCatalog::pendingChecks(macSystem());
    m_brewWarnings.reset();
    publish();
    if (m_work)
        m_work(*this, generation);
}

void DoctorStore::apply(const QString &id, int generation, Evaluation evaluate)
{
    apply(QPointer<QObject>(this), this, id, generation, std::move(evaluate));
}

void DoctorStore::apply(const QPointer<QObject> &guard, DoctorStore *store, const QString &id, int generation,
                        Evaluation evaluate)
{
    Dispatch::mainAsync(guard, [store, id, generation, evaluate = std::move(evaluate)] {
        store->applyNow(id, generation, evaluate);
    });
}

void DoctorStore::applyNow(const QString &id, int generation, const Evaluation &evaluate)
{
    if (generation != m_generation)
        return;
    for (DoctorCheck &check : m_checks) {
        if (check.id != id)
            continue;
        DoctorCheck copy = check;
        copy.details.clear();
        copy.fixes.clear();
        evaluate(copy);
        check = copy;
        publish();
        return;
    }
}

void DoctorStore::finish(int generation)
{
    if (generation != m_generation)
        return;
    m_running = false;
    m_lastRun = QDateTime::currentDateTime();
    m_lastRunClock = Dispatch::now();
    publish();
    if (!LaunchArgs::has(DoctorFlags::print))
        return;
    // Every check's answer was queued before this end, so the report is whole now.
    const QByteArray report = (markdown() + QLatin1Char('\n')).toUtf8();
    std::fwrite(report.constData(), 1, static_cast<size_t>(report.size()), stdout);
    std::fflush(stdout);
    std::exit(0);
}

QString DoctorStore::markdown() const
{
    // This system's own name; the simulated version of the other modules only where none is given.
    QString machine = machineLine(m_osReleasePath);
    if (machine.isEmpty() && m_osReleasePath == QLatin1String("/etc/os-release"))
        machine = machineLine(QStringLiteral("/usr/lib/os-release"));
    if (machine.isEmpty()) {
        const SystemInfo::OsVersion os = SystemInfo::osVersion();
        machine = QStringLiteral("macOS %1.%2.%3 \u00B7 ").arg(os.major).arg(os.minor).arg(os.patch) +
                  (m_arm64 ? QStringLiteral("Apple Silicon") : QStringLiteral("Intel"));
    }
    return DoctorFormat::markdown(m_checks, machine, m_lastRun.value_or(QDateTime::currentDateTime()));
}

void DoctorStore::runDeep()
{
    if (m_deepRunning)
        return;
    const std::optional<QString> brew = brewPath();
    if (!brew)
        return;
    m_deepRunning = true;
    publish();
    const int generation = m_generation;
    const double timeout = m_timing.brewDoctor;
    Dispatch::globalAsync([guard = QPointer<QObject>(this), this, brew = *brew, generation, timeout] {
        const CommandResult r =
            CommandRunner::run(brew, {QStringLiteral("doctor")}, std::nullopt, std::nullopt, timeout);
        std::optional<QStringList> warnings;
        if (!r.timedOut)
            warnings = DoctorParse::brewDoctorWarnings(r.err + QLatin1Char('\n') + r.out);
        Dispatch::mainAsync(guard, [this, brew, generation, warnings] {
            m_deepRunning = false;
            if (generation != m_generation) {
                publish();
                return;
            }
            if (!warnings) {
                m_message = QStringLiteral("brew doctor 90 sn içinde bitmedi.");
                publish();
                return;
            }
            m_brewWarnings = warnings;
            for (DoctorCheck &check : m_checks) {
                if (check.id != QLatin1String("brew"))
                    continue;
                const DrBrewFacts facts = drBrewFactsOf(check);
                DoctorCheck copy = check;
                copy.fixes.clear();
                copy.details.clear();
                DoctorEvaluate::brew(copy, brew, m_arm64, facts.prefix, facts.outdated, facts.onShellPath,
                                     warnings);
                check = copy;
                break;
            }
            m_message = warnings->isEmpty()
                            ? QStringLiteral("brew doctor: sorun yok.")
                            : QStringLiteral("brew doctor: ") + QString::number(warnings->size()) +
                                  QStringLiteral(" uyarı (Homebrew satırında).");
            publish();
        });
    });
}
