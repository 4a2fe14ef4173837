#include "taskmanager/StartupSelfTest.h"

#include "platform/Dispatch.h"
#include "platform/LaunchArgs.h"
#include "taskmanager/StartupSource.h"
#include "taskmanager/StartupStore.h"
#include "taskmanager/TaskManagerFlags.h"

#include <cstdio>
#include <cstdlib>

namespace StartupSelfTest {

namespace {

void finishProcess(int status)
{
    std::fflush(stdout);
    std::fflush(stderr);
    std::exit(status);
}

bool idle(const StartupStore &store)
{
    return !store.scanning() && store.busy().isEmpty();
}

QString stateTitle(const std::optional<StartupItem> &item)
{
    return item ? StartupStates::rawValue(item->state) : QStringLiteral("?");
}

void finish(StartupStore &store, bool enableOK, bool disableOK, const StartupItem &disabledItem)
{
    const std::optional<StartupItem> final = firstTestItem(store);
    log(QStringLiteral("açınca: ") + (enableOK ? QStringLiteral("tamam") : QStringLiteral("HATA")) +
        QStringLiteral(" — ") + stateTitle(final) + QStringLiteral(" pid ") +
        QString::number(final ? final->pid : 0) + QStringLiteral(" · ") + store.message().value_or(QString()));
    const bool passed = disableOK && enableOK && disabledItem.state == StartupState::disabled && final &&
                        (final->state == StartupState::running || final->state == StartupState::loaded);
    log(passed ? QStringLiteral("GEÇTİ") : QStringLiteral("KALDI"));
    finishProcess(passed ? 0 : 1);
}

void afterEnable(bool ok, StartupStore &store, bool disableOK, const StartupItem &disabledItem)
{
    wait([&store] { return idle(store); },
         [ok, &store, disableOK, disabledItem] { finish(store, ok, disableOK, disabledItem); });
}

void afterDisable(bool disableOK, StartupStore &store)
{
    wait([&store] { return idle(store); },
         [disableOK, &store] {
             const std::optional<StartupItem> disabled = firstTestItem(store);
             log(QStringLiteral("kapatınca: ") + (disableOK ? QStringLiteral("tamam") : QStringLiteral("HATA")) +
                 QStringLiteral(" — ") + stateTitle(disabled) + QStringLiteral(" · ") +
                 store.message().value_or(QString()));
             if (!disabled)
                 finishProcess(1);
             const StartupItem item = *disabled;
             store.toggle(item, true, [&store, disableOK, item](bool ok) { afterEnable(ok, store, disableOK, item); });
         });
}

void run(StartupStore &store)
{
    qsizetype userAgents = 0;
    for (const StartupItem &item : store.items())
        userAgents += item.scope == StartupScope::userAgent ? 1 : 0;
    log(QStringLiteral("öğe: ") + QString::number(store.items().size()) + QStringLiteral(" (kullanıcı ajanı ") +
        QString::number(userAgents) + u')');
    const std::optional<StartupItem> item = firstTestItem(store);
    if (!item) {
        log(QStringLiteral("deneme ajanı yok"));
        finishProcess(1);
    }
    log(QStringLiteral("başta: ") + item->label + u' ' + StartupStates::rawValue(item->state) +
        QStringLiteral(" pid ") + QString::number(item->pid) + QStringLiteral(" etki ") +
        StartupImpacts::title(store.impact(*item)));
    // An autostart entry is switched by the user's own copy of its file, not by a command.
    if (StartupSources::of(*item).switchesByFile())
        log(QStringLiteral("dosya (kapat): ") + store.autostartPath(*item) + QStringLiteral(" (Hidden=true)"));
    else
        log(QStringLiteral("komut (kapat):\n") + StartupCommands::describe(store.commands(*item, false)));
    store.toggle(*item, false, [&store](bool ok) { afterDisable(ok, store); });
}

} // namespace

void log(const QString &text)
{
    const QByteArray bytes = QStringLiteral("[startup-selftest] ").toUtf8() + text.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

void wait(std::function<bool()> condition, std::function<void()> then)
{
    if (condition()) {
        then();
        return;
    }
    Dispatch::mainAfter(0.1, [condition = std::move(condition), then = std::move(then)]() mutable {
        wait(std::move(condition), std::move(then));
    });
}

std::optional<StartupItem> firstTestItem(const StartupStore &store)
{
    for (const StartupItem &item : store.items())
        if (item.label.startsWith(StartupStore::testPrefix()))
            return item;
    return std::nullopt;
}

bool requested()
{
    return LaunchArgs::has(TaskManagerFlags::startupSelfTest);
}

void runFromCommandLine(StartupStore &store)
{
    if (StartupStore::extraRoots().isEmpty()) {
        // A usage error: on standard error, where a caller looks for why it ended with 2.
        std::fputs("[startup-selftest] --startup-extra gerekli\n", stderr);
        finishProcess(2);
    }
    store.scan(true);
    wait([&store] { return store.scanned() && !store.scanning(); }, [&store] { run(store); });
}

} // namespace StartupSelfTest
