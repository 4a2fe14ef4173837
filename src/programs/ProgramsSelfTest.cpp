#include "programs/ProgramsSelfTest.h"

#include "platform/Dispatch.h"
#include "platform/EnumText.h"
#include "platform/LaunchArgs.h"
#include "programs/ProgramFormat.h"
#include "programs/ProgramRemoval.h"
#include "programs/ProgramScan.h"
#include "programs/ProgramsFlags.h"
#include "programs/ProgramsStore.h"

#include <QSet>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

std::function<void(int)> g_programsExit;

// Waits end after this long on the main clock.
constexpr double kProgramsWaitLimit = 300.0;

void programsExit(int status)
{
    std::fflush(stdout);
    std::fflush(stderr);
    if (g_programsExit)
        g_programsExit(status);
    else
        std::exit(status);
}

void printLine(const QString &text, FILE *stream = stdout)
{
    const QByteArray bytes = text.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

// Checks `done` now and every 0.1 s until it holds; past the limit `timedOut` runs instead.
void waitUntil(std::function<bool()> done, std::function<void()> then, std::function<void()> timedOut,
               double deadline)
{
    if (done()) {
        then();
        return;
    }
    if (Dispatch::now() >= deadline) {
        timedOut();
        return;
    }
    Dispatch::mainAfter(0.1, [done = std::move(done), then = std::move(then), timedOut = std::move(timedOut),
                              deadline] { waitUntil(done, then, timedOut, deadline); });
}

void waitFor(std::function<bool()> done, std::function<void()> then, std::function<void()> timedOut)
{
    waitUntil(std::move(done), std::move(then), std::move(timedOut), Dispatch::now() + kProgramsWaitLimit);
}

// A finished scan may have found no application at all: that is an answer too, not a reason to
// wait on.
bool scanFinished(const ProgramsStore &store)
{
    return !store.scanning() && store.lastScan().has_value();
}

bool orphansFinished(const ProgramsStore &store)
{
    return store.orphansScanned() && !store.orphanScanning();
}

void selfTestTimeout(const char *what)
{
    ProgramsSelfTest::log(QStringLiteral("zaman aşımı: ") + QString::fromUtf8(what));
    programsExit(1);
}

void printOrphans(ProgramsStore &store)
{
    auto listingTimeout = [] {
        printLine(QStringLiteral("zaman aşımı"), stderr);
        programsExit(1);
    };
    store.refresh(true);
    waitFor([&store] { return scanFinished(store); },
            [&store, listingTimeout] {
                store.scanOrphans();
                waitFor([&store] { return orphansFinished(store); },
                        [&store] {
                            for (const OrphanGroup &group : store.orphans()) {
                                QStringList categories;
                                for (const LeftoverItem &item : group.items) {
                                    if (!categories.contains(item.category))
                                        categories << item.category;
                                }
                                std::sort(categories.begin(), categories.end());
                                const auto size = store.orphanSizes().constFind(group.id);
                                const std::optional<qint64> bytes = size == store.orphanSizes().constEnd()
                                                                        ? std::nullopt
                                                                        : std::optional<qint64>(*size);
                                printLine(
                                    (group.certain ? QStringLiteral("EMİN ") : QStringLiteral("değil")) +
                                    QLatin1Char(' ') + group.id + QStringLiteral(" [") +
                                    categories.join(QStringLiteral(", ")) + QStringLiteral("] ") +
                                    ProgramFormat::bytes(bytes));
                            }
                            programsExit(0);
                        },
                        listingTimeout);
            },
            listingTimeout);
}

void runScenario(ProgramsStore &store)
{
    if (!store.isTestMode()) {
        printLine(QStringLiteral("selftest yalnız --programs-root ile"), stderr);
        programsExit(2);
        return;
    }
    store.refresh(true);
    waitFor(
        [&store] { return scanFinished(store); },
        [&store] {
            QStringList entries;
            for (const ProgramInfo &app : store.apps())
                entries << app.name + QLatin1Char('[') + ProgramSources::title(app.source()) +
                               QLatin1Char(']');
            ProgramsSelfTest::log(QStringLiteral("uygulama: ") + QString::number(store.apps().size()) +
                                  QStringLiteral(" — ") + entries.join(QStringLiteral(", ")));
            const auto found =
                std::find_if(store.apps().cbegin(), store.apps().cend(), [](const ProgramInfo &app) {
                    return app.bundleID == QLatin1String("com.ornek.deneme") ||
                           app.bundleID == QLatin1String("com.ornek.deneme.desktop");
                });
            if (found == store.apps().cend()) {
                ProgramsSelfTest::log(QStringLiteral("DenemeUygulama yok"));
                programsExit(1);
                return;
            }
            store.preparePlan(*found);
            waitFor(
                [&store] { return store.plan().has_value(); },
                [&store] {
                    const ProgramsStore::UninstallPlan plan = *store.plan();
                    store.setPlan(std::nullopt);
                    QSet<QString> userSet;
                    QList<LeftoverItem> adminItems;
                    for (const LeftoverItem &item : plan.leftovers) {
                        if (item.certain && !item.needsAdmin)
                            userSet.insert(item.path);
                        if (item.needsAdmin)
                            adminItems << item;
                    }
                    ProgramsSelfTest::log(QStringLiteral("artık: %1 (kesin kullanıcı %2, yönetici %3)")
                                              .arg(plan.leftovers.size())
                                              .arg(userSet.size())
                                              .arg(adminItems.size()));
                    store.removeAdminItems(adminItems);
                    ProgramsSelfTest::log(QStringLiteral("yönetici komutu (çalıştırılmadı): ") +
                                          store.lastCommand().value_or(QStringLiteral("-")));
                    // A packaged application is removed by its package manager: only its command.
                    const auto packaged =
                        std::find_if(store.apps().cbegin(), store.apps().cend(), [](const ProgramInfo &app) {
                            return ProgramRemoval::kind(app) == ProgramRemoval::Kind::package;
                        });
                    ProgramsSelfTest::log(QStringLiteral("paket kaldırma komutu (çalıştırılmadı): ") +
                                          (packaged == store.apps().cend()
                                               ? QStringLiteral("-")
                                               : ProgramRemoval::commandLine(*packaged)));
                    const QString appPath = plan.app.path;
                    store.uninstall(plan, userSet, [&store, appPath](int moved, const QStringList &failed) {
                        ProgramsSelfTest::log(QStringLiteral("Çöp'e taşınan: ") + QString::number(moved) +
                                              QStringLiteral(", hata: ") +
                                              ProgramsSelfTest::listLiteral(failed));
                        ProgramsSelfTest::log(QStringLiteral("uygulama hâlâ var mı: ") +
                                              (ProgramScan::exists(appPath) ? QStringLiteral("true")
                                                                            : QStringLiteral("false")));
                        const bool uninstallFailed = !failed.isEmpty();
                        store.scanOrphans();
                        waitFor([&store] { return orphansFinished(store); },
                                [&store, uninstallFailed] {
                                    QStringList groups;
                                    QSet<QString> certain;
                                    for (const OrphanGroup &group : store.orphans()) {
                                        groups << group.id + QLatin1Char('(') +
                                                      (group.certain ? QStringLiteral("emin")
                                                                     : QStringLiteral("emin değil")) +
                                                      QStringLiteral(", ") +
                                                      QString::number(group.items.size()) + QLatin1Char(')');
                                        if (group.certain)
                                            certain.insert(group.id);
                                    }
                                    ProgramsSelfTest::log(QStringLiteral("sahipsiz: ") +
                                                          groups.join(QStringLiteral(", ")));
                                    store.removeOrphans(
                                        certain, [uninstallFailed](int moved, const QStringList &failed) {
                                            ProgramsSelfTest::log(QStringLiteral("sahipsizden Çöp'e: ") +
                                                                  QString::number(moved));
                                            programsExit(uninstallFailed || !failed.isEmpty() ? 1 : 0);
                                        });
                                },
                                [] { selfTestTimeout("sahipsiz taraması"); });
                    });
                },
                [] { selfTestTimeout("kaldırma planı"); });
        },
        [] { selfTestTimeout("uygulama taraması"); });
}

} // namespace

namespace {

constexpr auto kProgramsTabNames = std::to_array<EnumText<ProgramsTab>>({
    {ProgramsTab::apps, u"apps"},
    {ProgramsTab::formulae, u"formulae"},
    {ProgramsTab::orphans, u"orphans"},
});

} // namespace

namespace ProgramsTabs {

QString rawValue(ProgramsTab tab)
{
    return EnumTexts::toText(kProgramsTabNames, tab);
}

std::optional<ProgramsTab> fromRawValue(const QString &value)
{
    return EnumTexts::fromText(kProgramsTabNames, value);
}

} // namespace ProgramsTabs

namespace ProgramsSelfTest {

void runFromCommandLine(const std::function<ProgramsStore &()> &store)
{
    if (LaunchArgs::has(ProgramsFlags::orphansPrint))
        printOrphans(store());
    else if (LaunchArgs::has(ProgramsFlags::selfTest))
        runScenario(store());
}

ProgramsTab launchTab()
{
    const auto value = LaunchArgs::value(ProgramsFlags::tab);
    return value ? ProgramsTabs::fromRawValue(*value).value_or(ProgramsTab::apps) : ProgramsTab::apps;
}

std::optional<QString> launchUninstallBundleID()
{
    return LaunchArgs::value(ProgramsFlags::uninstall);
}

void log(const QString &text)
{
    printLine(QStringLiteral("[programs-selftest] ") + text);
}

void setExitHandler(std::function<void(int status)> handler)
{
    g_programsExit = std::move(handler);
}

QString listLiteral(const QStringList &items)
{
    QStringList quoted;
    for (const QString &item : items) {
        QString text = QStringLiteral("\"");
        for (char32_t c : QStringView(item).toUcs4()) {
            switch (c) {
            case U'\\':
                text += QStringLiteral("\\\\");
                break;
            case U'\'':
                text += QStringLiteral("\\'");
                break;
            case U'"':
                text += QStringLiteral("\\\"");
                break;
            case 0:
                text += QStringLiteral("\\0");
                break;
            case U'\n':
                text += QStringLiteral("\\n");
                break;
            case U'\r':
                text += QStringLiteral("\\r");
                break;
            case U'\t':
                text += QStringLiteral("\\t");
                break;
            default:
                if (c < 0x20 || c == 0x7f)
                    text += QStringLiteral("\\u{") +
                            QStringLiteral("%1").arg(uint(c), 2, 16, QLatin1Char('0')).toUpper() +
                            QLatin1Char('}');
                else
                    text += QString::fromUcs4(&c, 1);
            }
        }
        quoted << text + QLatin1Char('"');
    }
    return QLatin1Char('[') + quoted.join(QStringLiteral(", ")) + QLatin1Char(']');
}

} // namespace ProgramsSelfTest
