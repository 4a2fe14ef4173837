#include "sdk/SdkSelfTest.h"

#include "env/EnvStore.h"
#include "platform/Dispatch.h"
#include "platform/LaunchArgs.h"
#include "platform/SettingsFile.h"
#include "sdk/SdkFlags.h"
#include "sdk/SdkStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>

namespace {

std::function<void(int)> &sdkSelfTestExit()
{
    static std::function<void(int)> exit = [](int status) {
        std::fflush(stdout);
        std::exit(status);
    };
    return exit;
}

void sdkWrite(const QString &line)
{
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

} // namespace

namespace SdkSelfTest {

void setExit(std::function<void(int)> exit)
{
    sdkSelfTestExit() = std::move(exit);
}

void log(const QString &text)
{
    sdkWrite(QStringLiteral("[sdk-selftest] ") + text);
}

void waitUntil(std::function<bool()> condition, std::function<void()> action)
{
    if (condition()) {
        action();
        return;
    }
    Dispatch::mainAfter(checkInterval,
                        [condition = std::move(condition), action = std::move(action)]() mutable {
                            waitUntil(std::move(condition), std::move(action));
                        });
}

void runIfRequested(const std::function<SdkStore &()> &storeOf)
{
    const QStringList args = LaunchArgs::all();
    const qsizetype flag = args.indexOf(SdkFlags::selfTest.text(), 1);
    if (flag < 0 || flag + 1 >= args.size())
        return;
    const QString folder = QFileInfo(args.at(flag + 1)).absoluteFilePath();
    SdkStore &store = storeOf();
    if (!store.env().dryRun()) {
        sdkWrite(QStringLiteral("sdk-selftest yalnız --env-home ile"));
        sdkSelfTestExit()(2);
        return;
    }
    store.scan();
    if (store.scanned() && !store.probing()) {
        afterScan(store, folder);
        return;
    }
    Dispatch::mainAfter(checkInterval, [&store, folder] {
        waitUntil([&store] { return store.scanned() && !store.probing(); },
                  [&store, folder] { afterScan(store, folder); });
    });
}

void afterScan(SdkStore &store, const QString &folder)
{
    for (SdkLanguage lang : SdkLanguages::allCases) {
        QStringList items;
        for (const SdkInstall &install : store.installs(lang))
            items << install.version + QLatin1Char('[') + SdkTools::rawValue(install.tool) + QLatin1Char(']');
        log(SdkLanguages::title(lang) + QStringLiteral(": ") + items.join(QStringLiteral(", ")));
    }
    const QString home = store.env().homePath();
    // Under the home: the path is the home followed by "/" (a sibling sharing the prefix is not).
    const auto underHome = [&home](const SdkInstall &install) {
        return install.home == home || install.home.startsWith(home + QLatin1Char('/'));
    };
    for (SdkLanguage lang : SdkLanguages::allCases) {
        if (!SdkLanguages::supportsDefault(lang))
            continue;
        const QList<SdkInstall> list = store.installs(lang);
        if (list.isEmpty())
            continue;
        const auto inHome = std::find_if(list.begin(), list.end(), underHome);
        const SdkInstall pick = inHome != list.end() ? *inHome : list.first();
        store.setDefault(pick, lang);
        if (underHome(pick))
            store.writeVersionFile(pick, folder);
    }
    const SettingsFile::ReadResult script = SettingsFile::readBounded(
        store.env().paths().scriptFile(), SettingsFile::Kind::profile, SettingsFile::Links::refuse);
    const QString text =
        script.state == SettingsFile::State::read ? QString::fromUtf8(script.bytes) : QStringLiteral("-");
    log(QStringLiteral("env.sh:\n") + text);

    store.runFreshProbe();
    if (store.probing())
        Dispatch::mainAfter(checkInterval, [&store, folder] {
            waitUntil([&store] { return !store.probing(); }, [&store, folder] { afterProbe(store, folder); });
        });
    else
        afterProbe(store, folder);
}

void afterProbe(SdkStore &store, const QString &folder)
{
    if (store.probeError())
        log(QStringLiteral("kabuk: ") + *store.probeError());
    for (SdkLanguage lang : SdkLanguages::allCases) {
        std::optional<SdkActive> active;
        if (store.probe() && store.probe()->active.contains(lang))
            active = store.probe()->active.value(lang);
        const auto install = store.activeInstall(lang);
        log(QStringLiteral("etkin ") + SdkLanguages::command(lang) + QStringLiteral(": ") +
            (active && active->path ? *active->path : QStringLiteral("-")) + QLatin1Char(' ') +
            (active && active->versionLine ? *active->versionLine : QString()) + QStringLiteral(" → ") +
            (install ? install->version : QStringLiteral("eşleşme yok")));
    }
    QStringList names =
        QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    std::sort(names.begin(), names.end());
    log(QStringLiteral("klasör: ") + names.join(QStringLiteral(", ")));
    sdkSelfTestExit()(0);
}

} // namespace SdkSelfTest
