#include "permissions/PermissionHealth.h"

#include "../support/ScopedLaunchArgs.h"
#include "PermissionsFixture.h"
#include "platform/AccessibilityTrust.h"
#include "platform/SystemSettings.h"
#include "shared/AppIdentity.h"

#include <QFile>
#include <cstring>
#include <gtest/gtest.h>
#include <new>

namespace {
const QString kOwn = AppIdentity::appBundleID;
} // namespace

// A health object whose database reading waits in a held queue and whose print hook records the
// exit status instead of ending the test.
class PermissionHealthTest : public PermissionsTest
{
protected:
    void SetUp() override
    {
        PermissionsTest::SetUp();
        health = std::make_unique<PermissionHealth>(desktop, taps);
        health->setUtilityQueue(utility.executor());
        health->setExitHandler([this](int status) { exits.append(status); });
    }

    // Request, then let all three hops run.
    void refreshAndSettle(bool force)
    {
        health->refresh(force);
        clock.runPending();
        utility.runAll();
        clock.runPending();
    }

    QString ownRow(const QString &service, int auth, const QString &client = kOwn,
                   const QString &indirect = "UNUSED")
    {
        return QStringLiteral("('%1', '%2', 0, %3, '%4', 1)").arg(service, client).arg(auth).arg(indirect);
    }

    HeldQueue utility;
    QList<int> exits;
    std::unique_ptr<PermissionHealth> health;
};

TEST(PermHealthLogic, DecisionTable)
{
    const std::optional<bool> none;
    struct Case
    {
        bool trusted;
        std::optional<bool> probe;
        std::optional<bool> record;
        PermHealth result;
    };
    const Case cases[] = {
        {true, none, none, PermHealth::ok},        {true, none, true, PermHealth::ok},
        {true, none, false, PermHealth::ok},       {true, true, none, PermHealth::ok},
        {true, true, false, PermHealth::ok},       {true, false, none, PermHealth::stale},
        {true, false, true, PermHealth::stale},    {false, none, true, PermHealth::stale},
        {false, false, true, PermHealth::stale},   {false, true, false, PermHealth::missing},
        {false, none, false, PermHealth::missing}, {false, none, none, PermHealth::missing},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(PermHealthLogic::health(c.record, c.trusted, c.probe), c.result)
            << "trusted " << c.trusted << " probe " << (c.probe ? int(*c.probe) : -1) << " record "
            << (c.record ? int(*c.record) : -1);
    }
}

TEST(PermHealthLogic, RecordRuleCountsOnlyTheClientsOwnDirectRows)
{
    const QString ax = "kTCCServiceAccessibility";
    const std::optional<bool> none;
    struct Case
    {
        const char *what;
        QList<TCCEntry> rows;
        std::optional<bool> expected;
    };
    const Case cases[] = {
        {"no rows", {}, none},
        {"allowed", {makeEntry(ax, "me", TCCAuth::allowed)}, true},
        {"limited", {makeEntry(ax, "me", TCCAuth::limited)}, true},
        {"denied only", {makeEntry(ax, "me", TCCAuth::denied)}, false},
        {"unknown only", {makeEntry(ax, "me", TCCAuth::unknown)}, false},
        {"denied then allowed",
         {makeEntry(ax, "me", TCCAuth::denied), makeEntry(ax, "me", TCCAuth::allowed)},
         true},
        {"with indirect object", {makeEntry(ax, "me", TCCAuth::allowed, 0, QString("com.x"))}, none},
        {"another client", {makeEntry(ax, "other", TCCAuth::allowed)}, none},
        {"another service", {makeEntry("kTCCServiceCamera", "me", TCCAuth::allowed)}, none},
    };
    for (const Case &c : cases)
        EXPECT_EQ(PermHealthLogic::record(c.rows, "me", ax), c.expected) << c.what;
}

TEST(PermHealthLogic, DiagnosticLine)
{
    PermHealthLogic::Diagnosis d;
    d.accessibility = PermHealth::ok;
    d.screenCapture = PermHealth::missing;
    d.trusted = true;
    d.screenGranted = false;
    d.probe = true;
    d.readable = false;
    EXPECT_EQ(
        PermHealthLogic::diagnosticLine(d),
        "erisilebilirlik=ok ekran_kaydi=yok AXIsProcessTrusted=true CGPreflightScreenCaptureAccess=false "
        "tap=true kayit_okunur=false kayit_erisilebilirlik=yok kayit_ekran=yok");
    d.accessibility = PermHealth::stale;
    d.probe.reset();
    d.recordAccessibility = true;
    d.recordScreen = false;
    EXPECT_EQ(PermHealthLogic::diagnosticLine(d),
              "erisilebilirlik=eski_surum ekran_kaydi=yok AXIsProcessTrusted=true "
              "CGPreflightScreenCaptureAccess=false "
              "tap=denenmedi kayit_okunur=false kayit_erisilebilirlik=true kayit_ekran=false");
}

TEST_F(PermissionHealthTest, StartsFromTheTrustAnswersAndNeverStale)
{
    AccessibilityTrust::setTrusted(false);
    desktop.setScreenCaptureAllowed(true);
    PermissionHealth fresh(desktop, taps);
    EXPECT_EQ(fresh.accessibility(), PermHealth::missing);
    EXPECT_EQ(fresh.screenCapture(), PermHealth::ok);
    EXPECT_FALSE(fresh.recordsReadable());
    EXPECT_FALSE(fresh.refreshing());
    EXPECT_TRUE(fresh.detail().isEmpty());
    EXPECT_FALSE(fresh.hasStale());
}

TEST_F(PermissionHealthTest, RefreshRunsInThreeHops)
{
    health->refresh(false);
    EXPECT_FALSE(health->refreshing()) << "the request only queues the refresh";
    clock.runPending();
    EXPECT_TRUE(health->refreshing());
    ASSERT_EQ(utility.blocks.size(), 1) << "the databases are read off the main queue";
    EXPECT_EQ(taps.tapsCreated(), 1) << "the probe runs on the main queue, before the read";
    EXPECT_EQ(taps.liveTaps(), 0) << "the probe tap is gone at once";

    utility.runAll();
    EXPECT_TRUE(health->refreshing()) << "the result is applied on the main queue";
    EXPECT_TRUE(health->detail().isEmpty());
    clock.runPending();
    EXPECT_FALSE(health->refreshing());
    EXPECT_EQ(health->lastRefresh(), clock.now());
    EXPECT_TRUE(health->detail().startsWith("erisilebilirlik=ok "));
    EXPECT_TRUE(exits.isEmpty()) << "no print path, no exit";
}

TEST_F(PermissionHealthTest, AReadThatOutlivesItsObjectTouchesNothingOfIt)
{
    // A page closed, or a test ended, while the databases are read: the read finishes on the pool
    // after the object is gone, and its memory may already hold something else.
    alignas(PermissionHealth) std::byte storage[sizeof(PermissionHealth)];
    auto *gone = new (storage) PermissionHealth(desktop, taps);
    gone->setUtilityQueue(utility.executor());
    gone->refresh(true);
    clock.runPending();
    ASSERT_EQ(utility.blocks.size(), 1);
    gone->~PermissionHealth();
    std::memset(storage, 0x5a, sizeof storage);
    utility.runAll();
    clock.runPending();
    EXPECT_EQ(clock.pendingCount(), 0u);
}

TEST_F(PermissionHealthTest, ThrottleAndInFlightRequests)
{
    // The first unforced refresh runs even though no time has passed since creation.
    refreshAndSettle(false);
    ASSERT_EQ(taps.tapsCreated(), 1);

    clock.advance(0.5);
    refreshAndSettle(false);
    EXPECT_EQ(taps.tapsCreated(), 1) << "unforced within a second: nothing";
    refreshAndSettle(true);
    EXPECT_EQ(taps.tapsCreated(), 2) << "forced: runs";

    clock.advance(1.0);
    refreshAndSettle(false);
    EXPECT_EQ(taps.tapsCreated(), 2) << "exactly one second after the last result: still too soon";
    clock.advance(0.01);
    refreshAndSettle(false);
    EXPECT_EQ(taps.tapsCreated(), 3);

    // One under way absorbs every further request, forced ones included; none is queued.
    clock.advance(5);
    health->refresh(false);
    clock.runPending();
    ASSERT_TRUE(health->refreshing());
    health->refresh(true);
    health->refresh(false);
    clock.runPending();
    EXPECT_EQ(taps.tapsCreated(), 4);
    EXPECT_EQ(utility.blocks.size(), 1);
    utility.runAll();
    clock.runPending();
    EXPECT_FALSE(health->refreshing());
    EXPECT_EQ(utility.blocks.size(), 0);
    EXPECT_EQ(taps.tapsCreated(), 4);
}

TEST_F(PermissionHealthTest, AccessibilityCases)
{
    const QString ax = "kTCCServiceAccessibility";
    struct Case
    {
        const char *what;
        bool trusted;
        bool tapsRefused;
        QStringList userRows;
        PermHealth expected;
        QString tap;
        QString record;
    };
    const Case cases[] = {
        {"trusted, tap made: ok whatever the rows say",
         true,
         false,
         {ownRow(ax, 0)},
         PermHealth::ok,
         "true",
         "false"},
        {"trusted, tap refused", true, true, {}, PermHealth::stale, "false", "yok"},
        {"untrusted, allowed row", false, false, {ownRow(ax, 2)}, PermHealth::stale, "denenmedi", "true"},
        {"untrusted, limited row", false, false, {ownRow(ax, 3)}, PermHealth::stale, "denenmedi", "true"},
        {"untrusted, denied row", false, false, {ownRow(ax, 0)}, PermHealth::missing, "denenmedi", "false"},
        {"untrusted, granting row with an indirect object",
         false,
         false,
         {ownRow(ax, 2, kOwn, "com.x")},
         PermHealth::missing,
         "denenmedi",
         "yok"},
        {"untrusted, another client's grant",
         false,
         false,
         {ownRow(ax, 2, "com.example.other")},
         PermHealth::missing,
         "denenmedi",
         "yok"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(userDBPath());
        makeModernDatabase(userDBPath(), c.userRows);
        AccessibilityTrust::setTrusted(c.trusted);
        taps.setTapCreationFails(c.tapsRefused);
        refreshAndSettle(true);
        EXPECT_EQ(health->accessibility(), c.expected);
        EXPECT_TRUE(health->recordsReadable());
        const QString line = health->detail();
        EXPECT_TRUE(line.startsWith("erisilebilirlik=" + PermHealthLogic::word(c.expected) + " "))
            << line.toStdString();
        EXPECT_TRUE(line.contains(" AXIsProcessTrusted=" + QString(c.trusted ? "true" : "false") + " "));
        EXPECT_TRUE(line.contains(" tap=" + c.tap + " ")) << line.toStdString();
        EXPECT_TRUE(line.contains(" kayit_erisilebilirlik=" + c.record + " ")) << line.toStdString();
        EXPECT_TRUE(line.endsWith(" kayit_ekran=yok"));
    }
}

TEST_F(PermissionHealthTest, ScreenRecordingHasNoProbe)
{
    const QString sc = "kTCCServiceScreenCapture";
    makeModernDatabase(systemDBPath(), {ownRow(sc, 2)});
    refreshAndSettle(true);
    EXPECT_EQ(health->screenCapture(), PermHealth::stale);
    EXPECT_TRUE(health->hasStale());
    EXPECT_TRUE(health->detail().endsWith(" CGPreflightScreenCaptureAccess=false tap=true kayit_okunur=true "
                                          "kayit_erisilebilirlik=yok kayit_ekran=true"))
        << health->detail().toStdString();

    desktop.setScreenCaptureAllowed(true);
    refreshAndSettle(true);
    EXPECT_EQ(health->screenCapture(), PermHealth::ok);
    EXPECT_FALSE(health->hasStale());
}

TEST_F(PermissionHealthTest, UnreadableDatabasesNeverMakeStale)
{
    AccessibilityTrust::setTrusted(false);
    // The user "database" is a folder, the system one is absent.
    QDir().mkpath(userDBPath());
    refreshAndSettle(true);
    EXPECT_EQ(health->accessibility(), PermHealth::missing);
    EXPECT_FALSE(health->recordsReadable());
    EXPECT_EQ(health->detail(), "erisilebilirlik=yok ekran_kaydi=yok AXIsProcessTrusted=false "
                                "CGPreflightScreenCaptureAccess=false tap=denenmedi kayit_okunur=false "
                                "kayit_erisilebilirlik=yok kayit_ekran=yok");
}

TEST_F(PermissionHealthTest, OwnRecordsReadSystemFirstAndIgnoreTheOverrideDatabase)
{
    const QString ax = "kTCCServiceAccessibility";
    makeModernDatabase(systemDBPath(), {ownRow(ax, 0), ownRow("kTCCServiceCamera", 2, "com.example.other")});
    makeModernDatabase(userDBPath(), {ownRow(ax, 2)});
    const QString override = makeModernDatabase(scratch() + "/override.db", {ownRow("kTCCServiceCamera", 2)});
    const ScopedLaunchArgs launch({"Tessaran", "--tcc-db", override});

    const auto records = PermissionHealth::ownRecords(kOwn);
    EXPECT_TRUE(records.readable);
    ASSERT_EQ(records.entries.size(), 2);
    EXPECT_EQ(records.entries.at(0).source, TCCSource::system);
    EXPECT_EQ(records.entries.at(0).auth, TCCAuth::denied);
    EXPECT_EQ(records.entries.at(1).source, TCCSource::user);
    EXPECT_EQ(records.entries.at(1).auth, TCCAuth::allowed);
}

TEST_F(PermissionHealthTest, ObserversHearOnlyRealChanges)
{
    int ax = 0, readable = 0, done = 0;
    QObject::connect(health.get(), &PermissionHealth::accessibilityChanged, health.get(), [&] { ++ax; });
    QObject::connect(health.get(), &PermissionHealth::recordsReadableChanged, health.get(),
                     [&] { ++readable; });
    QObject::connect(health.get(), &PermissionHealth::refreshed, health.get(), [&] { ++done; });
    refreshAndSettle(true);
    refreshAndSettle(true);
    EXPECT_EQ(ax, 0);
    EXPECT_EQ(readable, 0);
    EXPECT_EQ(done, 2);
    taps.setTapCreationFails(true);
    refreshAndSettle(true);
    EXPECT_EQ(ax, 1);
    EXPECT_EQ(health->accessibility(), PermHealth::stale);
}

TEST_F(PermissionHealthTest, PrintFlagWritesTheLineAndEnds)
{
    const QString out = scratch() + "/health.txt";
    const ScopedLaunchArgs launch({"Tessaran", "--perm-health-print", out});
    ASSERT_EQ(PermissionHealth::printPath(), std::optional<QString>(out));
    refreshAndSettle(true);
    ASSERT_EQ(exits, QList<int>{0});
    QFile file(out);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(file.readAll()), health->detail() + "\n");
}

TEST_F(PermissionHealthTest, PrintToAnUnwritablePathFailsLoudly)
{
    // A regular file where the folder should be: no write can succeed, whoever runs the test.
    const QString blocker = writeFile(scratch() + "/not-a-folder", "x");
    const ScopedLaunchArgs launch({"Tessaran", "--perm-health-print", blocker + "/health.txt"});
    testing::internal::CaptureStderr();
    refreshAndSettle(true);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(exits, QList<int>{1});
    EXPECT_NE(err.find("izin tanı satırı yazılamadı"), std::string::npos) << err;
    EXPECT_NE(err.find(QString(blocker + "/health.txt").toStdString()), std::string::npos) << err;
}

TEST_F(PermissionHealthTest, PrintFlagWithoutAPathDoesNothing)
{
    ScopedLaunchArgs launch({"Tessaran", "--perm-health-print"});
    EXPECT_FALSE(PermissionHealth::printPath().has_value());
    health->runPrintIfRequested();
    EXPECT_EQ(clock.pendingCount(), 0u);
    refreshAndSettle(true);
    EXPECT_TRUE(exits.isEmpty());

    launch.set({"Tessaran"});
    health->runPrintIfRequested();
    EXPECT_EQ(clock.pendingCount(), 0u);
}

TEST_F(PermissionHealthTest, PrintHookEndsTheProcessWithItsStatus)
{
    GTEST_FLAG_SET(death_test_style, "fast");
    const QString good = scratch() + "/health.txt";
    const QString bad = writeFile(scratch() + "/blocker", "x") + "/health.txt";
    const auto runWithRealExit = [this](const QString &path) {
        const ScopedLaunchArgs launch({"Tessaran", "--perm-health-print", path});
        PermissionHealth real(desktop, taps);
        real.setUtilityQueue([](std::function<void()> fn) { fn(); });
        real.refresh(true);
        clock.runPending();
        clock.runPending();
    };
    EXPECT_EXIT(runWithRealExit(good), testing::ExitedWithCode(0), "");
    EXPECT_TRUE(QFile::exists(good));
    EXPECT_EXIT(runWithRealExit(bad), testing::ExitedWithCode(1), "yazılamadı");
}

TEST_F(PermissionHealthTest, ScreenRecordingSettingsLink)
{
    PermissionHealth::openScreenCaptureSettings();
    EXPECT_EQ(SystemSettings::openedURLs(),
              QStringList{"x-apple.systempreferences:com.apple.preference.security?Privacy_ScreenCapture"});
}
