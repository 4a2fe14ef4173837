#include "programs/ProgramsStore.h"
#include "TestWait.h"

#include "ProgramsFixture.h"
#include "TempHome.h"
#include "platform/Dispatch.h"
#include "platform/Metadata.h"
#include "platform/PrivilegedRunner.h"
#include "platform/StaticCode.h"
#include "platform/SystemSettings.h"
#include "platform/ToolPaths.h"
#include "platform/Trash.h"
#include "programs/ProgramCommands.h"
#include "programs/ProgramScan.h"
#include "programs/ProgramTrash.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QThread>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace ProgramsFixture;

namespace {

// Work that waits until the test lets it run.
struct GatedWork
{
    QList<std::function<void()>> blocks;
    ProgramsStore::Executor executor()
    {
        return [this](std::function<void()> fn) { blocks.append(std::move(fn)); };
    }
    void runAll()
    {
        while (!blocks.isEmpty())
            blocks.takeFirst()();
    }
};

class ProgramsStoreTest : public TempHomeTest
{
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        Dispatch::setMain(&clock);
        R = scratch() + "/R";
        layout = selfTestRoot(R);
        store = std::make_unique<ProgramsStore>(ProgramsRoots::testRoots(R), noApplications());
        store->setWorkExecutor(work.executor());
    }
    void TearDown() override
    {
        store.reset();
        StaticCode::setReader({});
        Metadata::setLastUsedLookup({});
        PrivilegedRunner::reset();
        SystemSettings::reset();
        TempHomeTest::TearDown();
    }
    void settle()
    {
        for (int i = 0; i < 5; ++i) {
            work.runAll();
            clock.runPending();
        }
    }
    void scan()
    {
        store->refresh(true);
        settle();
    }
    const ProgramInfo &appNamed(const QString &name)
    {
        for (const ProgramInfo &app : store->apps()) {
            if (app.name == name)
                return app;
        }
        static ProgramInfo none;
        ADD_FAILURE() << "no app " << name.toStdString();
        return none;
    }
    ProgramsStore::UninstallPlan planFor(const QString &name)
    {
        store->preparePlan(appNamed(name));
        settle();
        EXPECT_TRUE(store->plan());
        return store->plan().value_or(ProgramsStore::UninstallPlan{});
    }

    Dispatch::ManualScheduler clock;
    GatedWork work;
    QString R;
    SelfTestLayout layout;
    std::unique_ptr<ProgramsStore> store;
};

} // namespace

TEST_F(ProgramsStoreTest, RefreshThrottleAndScanGeneration)
{
    Metadata::setLastUsedLookup([](const QString &path) -> std::optional<QDateTime> {
        if (path.endsWith("Deneme.app"))
            return QDateTime::fromSecsSinceEpoch(1700000000);
        return std::nullopt;
    });
    store->refresh(false);
    EXPECT_TRUE(store->scanning());
    store->refresh(true); // while scanning: nothing new queued
    EXPECT_EQ(work.blocks.size(), 1);
    store->cancelSizing(); // a sizes pass no longer drops the scan
    settle();
    EXPECT_FALSE(store->scanning());
    ASSERT_EQ(store->apps().size(), 3);
    EXPECT_EQ(store->lastUsed().size(), 1);
    EXPECT_EQ(store->lastUsed().value(layout.app), QDateTime::fromSecsSinceEpoch(1700000000));
    EXPECT_TRUE(store->fullDiskAccess());
    EXPECT_EQ(store->brew().kind, ProgramsStore::BrewState::unknown);

    clock.advance(10);
    store->refresh(false);
    EXPECT_FALSE(store->scanning());
    EXPECT_TRUE(work.blocks.isEmpty());
    clock.advance(21);
    store->refresh(false);
    EXPECT_TRUE(store->scanning());
    settle();

    // An empty list is scanned again at once.
    ProgramsStore empty(ProgramsRoots::testRoots(scratch() + "/empty"), noApplications());
    empty.setWorkExecutor(work.executor());
    empty.refresh(true);
    settle();
    empty.refresh(false);
    EXPECT_TRUE(empty.scanning());
    settle();
}

TEST_F(ProgramsStoreTest, PlansOneAtATimeAndNeverForProtectedApps)
{
    scan();
    store->preparePlan(appNamed("Sistem"));
    EXPECT_FALSE(store->preparing());
    EXPECT_TRUE(work.blocks.isEmpty());

    store->preparePlan(appNamed("Deneme"));
    store->preparePlan(appNamed("Yardimci"));
    EXPECT_EQ(store->preparing(), layout.app);
    EXPECT_EQ(work.blocks.size(), 1);
    settle();
    ASSERT_TRUE(store->plan());
    EXPECT_FALSE(store->preparing());
    EXPECT_EQ(store->plan()->app.name, "Deneme");
    EXPECT_EQ(store->plan()->leftovers.size(), 5);
    EXPECT_EQ(store->plan()->sizes.value(layout.app), *ProgramScan::folderSize(layout.app));
    EXPECT_EQ(store->plan()->sizes.size(), 6);
}

TEST_F(ProgramsStoreTest, ContainersAreNotMeasuredWithoutFullDiskAccess)
{
    const QString container = folder(R + "/home/Library/Containers/com.ornek.deneme");
    file(container + "/data", QByteArray(5000, 'x'));
    folder(R + "/home/Library/Containers/com.sahipsiz.kap");
    file(R + "/home/Library/Containers/com.sahipsiz.kap/d", QByteArray(5000, 'x'));
    // A privacy database that cannot be listed (a file where its folder should be; root reads any
    // folder): no Full Disk Access.
    file(R + "/home/Library/Application Support/com.apple.TCC", "");
    ProgramsStore standard(ProgramsRoots::standard(R + "/home"), noApplications());
    standard.setWorkExecutor(work.executor());
    standard.refresh(true);
    EXPECT_FALSE(standard.fullDiskAccess());

    ProgramInfo app = ProgramScan::read(layout.app, false);
    standard.preparePlan(app);
    settle();
    ASSERT_TRUE(standard.plan());
    EXPECT_FALSE(standard.plan()->sizes.contains(container));
    EXPECT_TRUE(standard.plan()->sizes.contains(layout.certainUserLeftovers[2]));

    // Orphans before any scan of this store's apps, and a container-only group without a size.
    standard.scanOrphans();
    settle();
    bool sawContainer = false;
    for (const OrphanGroup &group : standard.orphans()) {
        if (group.id == "com.sahipsiz.kap") {
            sawContainer = true;
            EXPECT_FALSE(standard.orphanSizes().contains(group.id));
        }
    }
    EXPECT_TRUE(sawContainer);
}

TEST_F(ProgramsStoreTest, UninstallMovesIntoTheTestTrash)
{
    scan();
    const auto plan = planFor("Deneme");
    // A leftover link to a folder outside the roots moves as the link.
    const QString outside = folder(scratch() + "/outside");
    file(outside + "/keep", "keep");
    ASSERT_TRUE(QFile::link(outside, R + "/home/Library/Caches/Deneme"));
    auto withLink = plan;
    withLink.leftovers << LeftoverItem{R + "/home/Library/Caches/Deneme", "Önbellek", false, true,
                                       "uygulama adı"};

    QSet<QString> selected(layout.certainUserLeftovers.begin(), layout.certainUserLeftovers.end());
    selected << R + "/home/Library/Caches/Deneme"
             << layout.systemLeftovers[0]; // a system item is never moved here
    std::optional<std::pair<int, QStringList>> result;
    store->uninstall(withLink, selected, [&](int moved, const QStringList &failed) {
        result = {moved, failed};
    });
    settle();
    ASSERT_TRUE(result);
    EXPECT_EQ(result->first, 5);
    EXPECT_TRUE(result->second.isEmpty());
    EXPECT_EQ(store->message(),
              "“Deneme” ve 4 artık Çöp Sepeti'ne taşındı. Geri almak için Çöp Sepeti › Geri Yükle.");
    EXPECT_EQ(store->apps().size(), 2);
    EXPECT_TRUE(QFile::exists(outside + "/keep"));
    EXPECT_TRUE(QFileInfo(R + "/Trash/Deneme 2").isSymLink()); // after the support folder of that name
    EXPECT_TRUE(QFile::exists(layout.systemLeftovers[0]));
    QStringList trashed =
        QDir(R + "/Trash").entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
    trashed.sort();
    EXPECT_EQ(trashed, (QStringList{"Deneme", "Deneme 2", "Deneme.app", "com.ornek.deneme",
                                    "com.ornek.deneme.plist"}));

    // A protected app never moves and gets no completion.
    bool called = false;
    store->uninstall({appNamed("Sistem")}, {}, [&](int, const QStringList &) { called = true; });
    settle();
    EXPECT_FALSE(called);
}

TEST_F(ProgramsStoreTest, FailedMovesAreReported)
{
    scan();
    const auto plan = planFor("Deneme");
    QSet<QString> selected(layout.certainUserLeftovers.begin(), layout.certainUserLeftovers.end());

    // The bundle refuses: nothing else moves.
    store->setMover([&](const QString &path, const std::optional<QString> &) -> std::optional<QString> {
        return path == layout.app ? std::optional<QString>("busy") : std::nullopt;
    });
    std::optional<std::pair<int, QStringList>> result;
    store->uninstall(plan, selected, [&](int moved, const QStringList &failed) { result = {moved, failed}; });
    settle();
    ASSERT_TRUE(result);
    EXPECT_EQ(result->first, 0);
    EXPECT_EQ(result->second, QStringList{"Deneme.app"});
    EXPECT_EQ(store->message(), "0 öğe taşındı; taşınamayan: Deneme.app");
    for (const QString &path : layout.certainUserLeftovers)
        EXPECT_TRUE(QFile::exists(path));

    // Two of five refuse; the rest move.
    auto five = plan;
    five.leftovers << LeftoverItem{file(R + "/home/Library/Caches/Deneme2"), "Önbellek", false, true, "x"};
    selected << R + "/home/Library/Caches/Deneme2";
    store->setMover({});
    const QString refusedA = layout.certainUserLeftovers[0];
    const QString refusedB = layout.certainUserLeftovers[2];
    store->setMover([&](const QString &path, const std::optional<QString> &trash) -> std::optional<QString> {
        if (path == refusedA || path == refusedB)
            return QString("no");
        return ProgramTrash::moveToTrash(path, trash).error ? std::optional<QString>("err") : std::nullopt;
    });
    result.reset();
    store->uninstall(five, selected, [&](int moved, const QStringList &failed) { result = {moved, failed}; });
    settle();
    ASSERT_TRUE(result);
    EXPECT_EQ(result->first, 3);
    EXPECT_EQ(store->message(), "3 öğe taşındı; taşınamayan: Deneme, com.ornek.deneme.plist");
}

TEST_F(ProgramsStoreTest, TestRootsKeepMovesInside)
{
    // An item whose folder resolves outside R is refused, as is a Trash that is a link.
    const QString outside = folder(scratch() + "/elsewhere");
    const QString victim = file(outside + "/important", "data");
    ASSERT_TRUE(QFile::link(outside, R + "/home/Library/Caches/sneaky"));
    std::optional<QStringList> failed;
    store->trash({R + "/home/Library/Caches/sneaky/important"},
                 [&](int, const QStringList &names) { failed = names; });
    settle();
    EXPECT_EQ(failed, QStringList{"important"});
    EXPECT_TRUE(QFile::exists(victim));

    ASSERT_TRUE(QFile::link(outside, R + "/Trash"));
    failed.reset();
    store->trash({layout.uncertainOrphanItems[0]}, [&](int, const QStringList &names) { failed = names; });
    settle();
    EXPECT_EQ(failed, QStringList{"com.iz.arac.plist"});
    EXPECT_TRUE(QFile::exists(layout.uncertainOrphanItems[0]));
    EXPECT_EQ(QDir(outside).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList{"important"});
}

TEST_F(ProgramsStoreTest, StandardRootsUseTheFreedesktopTrash)
{
    const QString bundle = app(root() + "/Applications", "Gercek", "com.ornek.gercek");
    ProgramsStore standard(ProgramsRoots::standard(home()), noApplications());
    standard.setWorkExecutor(work.executor());
    std::optional<int> moved;
    standard.uninstall({ProgramScan::read(bundle, false)}, {},
                       [&](int count, const QStringList &) { moved = count; });
    settle();
    EXPECT_EQ(moved, 1);
    EXPECT_FALSE(QFile::exists(bundle));
    EXPECT_TRUE(QFile::exists(FileSystem::homeTrashFolder() + "/files/Gercek.app"));
}

TEST_F(ProgramsStoreTest, AdminRemoval)
{
    QStringList ran;
    PrivilegedRunner::setRunner([&](const QString &script) {
        ran << script;
        return PrivilegedRunner::Result{QStringLiteral("kayıt")};
    });
    store->removeAdminItems(layout.systemLeftovers);
    EXPECT_EQ(store->message(), "Deneme kipi: yönetici komutu çalıştırılmadı.");
    ASSERT_TRUE(store->lastCommand());
    EXPECT_TRUE(QRegularExpression(R"(\(Tessaran \d{8}-\d{6}\))").match(*store->lastCommand()).hasMatch());
    EXPECT_TRUE(ran.isEmpty());

    // Standard roots: a fake pkexec receives "/bin/sh -c" and the joined lines, and runs them.
    const QString sysLib = root() + "/Library";
    const QString cache = folder(sysLib + "/Caches/com.ornek.sys");
    const QString pref = file(sysLib + "/Preferences/com.ornek.sys.plist");
    const QString deep = file(sysLib + "/Caches/com.ornek.sys/inner"); // not a first-level entry
    folder(home() + "/.Trash");
    const QString log = scratch() + "/pkexec.log";
    const QString pkexec = writeScript(scratch() + "/pkexec",
                                       "printf '%s\\n' \"$1\" \"$2\" > '" + log.toUtf8() +
                                           "'\nprintf '%s' \"$3\" >> '" + log.toUtf8() + "'\nexec \"$@\"\n");
    ToolPaths::set("pkexec", pkexec);
    PrivilegedRunner::setRunner({}); // the default runner goes through pkexec
    Dispatch::setMain(nullptr);      // the script runs on a global queue and answers on the real loop
    ProgramsStore standard(ProgramsRoots::standard(home()), noApplications());
    // The script runs on a global queue; its answer comes back on the real loop.
    auto waitForMessage = [&] { TestWait::until([&] { return standard.message().has_value(); }); };
    standard.removeAdminItems({cache, deep, pref});
    waitForMessage();
    EXPECT_EQ(standard.message(), "Sistem artıkları Çöp Sepeti'ne taşındı.");
    QFile logged(log);
    ASSERT_TRUE(logged.open(QIODevice::ReadOnly));
    // Both land in the freedesktop Trash of their volume (the home's here), each with its info file.
    QStringList destinations;
    for (const QString &name : ProgramCommands::adminTrashNames({cache, pref}, "X"))
        destinations << FileSystem::homeTrashFolder() + "/files/" + name;
    const QString expectedScript = ProgramCommands::adminLines({cache, pref}, destinations).join("; ");
    const QString got = QString::fromUtf8(logged.readAll());
    EXPECT_TRUE(got.startsWith("/bin/sh\n-c\n"));
    EXPECT_EQ(got.mid(11).replace(QRegularExpression(R"(\d{8}-\d{6})"), "X"), expectedScript);
    EXPECT_FALSE(QFile::exists(cache));
    EXPECT_FALSE(QFile::exists(pref));
    for (const QString &name : {QFileInfo(cache).fileName(), QFileInfo(pref).fileName()}) {
        const QStringList filter{name + " (Tessaran *"};
        EXPECT_EQ(QDir(FileSystem::homeTrashFolder() + "/info").entryList(filter, QDir::Files).size(), 1) << qPrintable(name);
        EXPECT_EQ(QDir(FileSystem::homeTrashFolder() + "/files").entryList(filter, QDir::AllEntries).size(), 1) << qPrintable(name);
    }

    // A runner that answers success but leaves one path.
    const QString stays = file(sysLib + "/Preferences/com.ornek.kalan.plist");
    PrivilegedRunner::setRunner([](const QString &) { return PrivilegedRunner::Result{}; });
    standard.setMessage(std::nullopt);
    standard.removeAdminItems({stays});
    waitForMessage();
    EXPECT_EQ(standard.message(), "Yönetici işlemi tamamlanmadı; taşınamayan: com.ornek.kalan.plist");

    // The password dialog dismissed.
    PrivilegedRunner::setRunner([](const QString &) {
        return PrivilegedRunner::Result{QStringLiteral("iptal"), PrivilegedRunner::kDismissed};
    });
    standard.setMessage(std::nullopt);
    standard.removeAdminItems({stays});
    waitForMessage();
    EXPECT_EQ(standard.message(), "Yönetici işlemi yapılmadı.");

    // Success is said only for a command that ran and ended well: not for a failing one, even
    // with its items gone, and not when nothing was run at all.
    PrivilegedRunner::setRunner([&](const QString &) {
        QFile::remove(stays);
        return PrivilegedRunner::Result{QStringLiteral("hata"), 1};
    });
    standard.setMessage(std::nullopt);
    standard.removeAdminItems({stays});
    waitForMessage();
    EXPECT_EQ(standard.message(), "Yönetici işlemi tamamlanmadı; komut başarısız oldu (çıkış kodu 1).");
    ran.clear();
    PrivilegedRunner::setRunner([&](const QString &script) {
        ran << script;
        return PrivilegedRunner::Result{};
    });
    standard.setMessage(std::nullopt);
    standard.removeAdminItems({deep, home() + "/.bashrc"});
    waitForMessage();
    EXPECT_TRUE(ran.isEmpty());
    EXPECT_EQ(standard.message(), "Yönetici işlemi yapılmadı; taşınabilecek öğe yok.");
}

TEST_F(ProgramsStoreTest, OrphansScanOnceAndRemove)
{
    store->scanOrphans();
    store->scanOrphans();
    EXPECT_EQ(work.blocks.size(), 1);
    EXPECT_TRUE(store->orphanScanning());
    settle();
    EXPECT_TRUE(store->orphansScanned());
    QStringList ids;
    for (const OrphanGroup &group : store->orphans())
        ids << group.id + (group.certain ? "+" : "?");
    EXPECT_EQ(ids, (QStringList{"com.eski.uygulama+", "com.iz.arac?", "com.kayip.ajan+"}));
    EXPECT_EQ(store->orphanSizes().value("com.eski.uygulama"),
              *ProgramScan::folderSize(layout.certainOrphanItems[0]) +
                  *ProgramScan::folderSize(layout.certainOrphanItems[1]));

    std::optional<int> moved;
    store->removeOrphans({}, [&](int count, const QStringList &) { moved = count; });
    settle();
    EXPECT_EQ(moved, 0);
    EXPECT_EQ(store->message(), "0 artık Çöp Sepeti'ne taşındı.");

    store->setMover([&](const QString &path, const std::optional<QString> &trash) -> std::optional<QString> {
        if (path.endsWith("com.eski.uygulama.plist"))
            return QString("no");
        return ProgramTrash::moveToTrash(path, trash).error ? std::optional<QString>("err") : std::nullopt;
    });
    store->removeOrphans({"com.eski.uygulama", "com.kayip.ajan"});
    settle();
    EXPECT_EQ(store->message(), "2 taşındı; taşınamayan: com.eski.uygulama.plist");
    ASSERT_EQ(store->orphans().size(), 2);
    EXPECT_EQ(store->orphans()[0].id, "com.eski.uygulama");
    EXPECT_EQ(store->orphans()[0].items.size(), 2);
    EXPECT_EQ(store->orphanSizes().size(), 3);
}

// The orphan scan keeps the leftovers of an application the workspace knows, and asks it only
// about the machine's own folders, never under test roots.
TEST_F(ProgramsStoreTest, OrphansAskTheGivenApplicationsOnlyOutsideTestRoots)
{
    auto orphanIDs = [this](const ProgramsRoots &roots, const InstalledApps &applications) {
        ProgramsStore store(roots, applications);
        store.setWorkExecutor(work.executor());
        store.scanOrphans();
        settle();
        EXPECT_TRUE(store.orphansScanned());
        QStringList ids;
        for (const OrphanGroup &group : store.orphans())
            ids << group.id;
        return ids;
    };
    KnownApplications none;
    KnownApplications known({"com.eski.uygulama"});
    EXPECT_TRUE(orphanIDs(ProgramsRoots::standard(R + "/home"), none).contains("com.eski.uygulama"));
    EXPECT_GT(none.asked, 0);
    EXPECT_FALSE(orphanIDs(ProgramsRoots::standard(R + "/home"), known).contains("com.eski.uygulama"));
    const int askedOutside = known.asked;
    EXPECT_GT(askedOutside, 0);
    EXPECT_TRUE(orphanIDs(ProgramsRoots::testRoots(R), known).contains("com.eski.uygulama"));
    EXPECT_EQ(known.asked, askedOutside);
}

TEST_F(ProgramsStoreTest, SignaturesProbeAndLaunchPrograms)
{
    using Info = StaticCode::SigningInformation;
    QHash<QString, std::optional<Info>> table = {
        {"/dev-id", Info{"Z9Y8X7W6V5",
                         QList<std::optional<QString>>{"Developer ID Application: Ornek Ltd (Z9Y8X7W6V5)"}}},
        {"/apple", Info{std::nullopt, QList<std::optional<QString>>{"Software Signing"}}},
        {"/local", Info{"T", std::nullopt}},
        {"/empty", Info{std::nullopt, QList<std::optional<QString>>{}}},
        {"/nosummary", Info{std::nullopt, QList<std::optional<QString>>{std::nullopt}}},
    };
    StaticCode::setReader([&](const QString &path) { return table.value(path, std::nullopt); });
    using S = ProgramsStore::SigningInfo;
    EXPECT_EQ(ProgramsStore::signingInfo("/dev-id"), (S{"Ornek Ltd", "Z9Y8X7W6V5"}));
    EXPECT_EQ(ProgramsStore::signingInfo("/apple"), (S{"Apple", std::nullopt}));
    EXPECT_EQ(ProgramsStore::signingInfo("/local"), (S{"İmzasız / yerel imza", "T"}));
    EXPECT_EQ(ProgramsStore::signingInfo("/empty"), (S{"İmzasız / yerel imza", std::nullopt}));
    EXPECT_EQ(ProgramsStore::signingInfo("/nosummary"), (S{"İmzasız / yerel imza", std::nullopt}));
    EXPECT_EQ(ProgramsStore::signingInfo("/missing"), S{});
    StaticCode::setReader({});
    EXPECT_EQ(ProgramsStore::signingInfo(layout.app), (S{"İmzasız / yerel imza", std::nullopt}));
    EXPECT_EQ(ProgramsStore::signingInfo(scratch() + "/nothing"), S{});

    EXPECT_FALSE(ProgramsStore::probeFullDiskAccess(home()));
    EXPECT_FALSE(ProgramsStore::privacyDatabaseExists(home()));
    const QString tcc = folder(home() + "/Library/Application Support/com.apple.TCC");
    EXPECT_TRUE(ProgramsStore::privacyDatabaseExists(home()));
    EXPECT_TRUE(ProgramsStore::probeFullDiskAccess(home()));
    if (::geteuid() != 0) {
        ::chmod(QFile::encodeName(tcc).constData(), 0);
        EXPECT_FALSE(ProgramsStore::probeFullDiskAccess(home()));
        ::chmod(QFile::encodeName(tcc).constData(), 0755);
    }
    ProgramsStore::openFullDiskAccessSettings();
    EXPECT_EQ(SystemSettings::openedURLs(),
              QStringList{"x-apple.systempreferences:com.apple.preference.security?Privacy_AllFiles"});

    const QString both =
        plist(scratch() + "/both.plist", {{"Program", "/a"}, {"ProgramArguments", QVariantList{"/b", "-x"}}});
    const QString argsOnly =
        plist(scratch() + "/args.plist", {{"Program", 5}, {"ProgramArguments", QVariantList{"/b"}}});
    const QString mixed = plist(scratch() + "/mixed.plist", {{"ProgramArguments", QVariantList{"/b", 3}}});
    EXPECT_EQ(ProgramsStore::launchProgram(both), "/a");
    EXPECT_EQ(ProgramsStore::launchProgram(argsOnly), "/b");
    EXPECT_EQ(ProgramsStore::launchProgram(mixed), std::nullopt);
    EXPECT_EQ(ProgramsStore::launchProgram(scratch() + "/none.plist"), std::nullopt);
}
