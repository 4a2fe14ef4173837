#include "permissions/PermissionsStore.h"

#include "../support/ScopedLaunchArgs.h"
#include "PermissionsFixture.h"
#include "permissions/TCCCatalog.h"
#include "permissions/TCCCommands.h"
#include "platform/AccessibilityTrust.h"
#include "platform/PrivacyAccess.h"
#include "platform/PropertyList.h"
#include "platform/SystemSettings.h"
#include "platform/ToolPaths.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <cstddef>
#include <cstring>
#include <gtest/gtest.h>

class PermissionsStoreTest : public PermissionsTest
{
protected:
    void SetUp() override
    {
        PermissionsTest::SetUp();
        store = std::make_unique<PermissionsStore>(desktop);
        store->setUtilityQueue(reads.executor());
        store->setUserInitiatedQueue(resets.executor());
    }

    QString tccFolder() const { return home() + "/Library/Application Support/com.apple.TCC"; }

    // An application bundle in /Applications under the system root.
    QString makeApp(const QString &fileName, const QString &bundleID)
    {
        const QString path = root() + "/Applications/" + fileName;
        writeFile(path + "/Contents/Info.plist",
                  *PropertyList::toXml(QVariantMap{{"CFBundleIdentifier", bundleID}}));
        return path;
    }

    HeldQueue reads;
    HeldQueue resets;
    std::unique_ptr<PermissionsStore> store;
};

TEST_F(PermissionsStoreTest, OverrideFlag)
{
    ScopedLaunchArgs launch({"Tessaran", "--tcc-db"});
    EXPECT_FALSE(PermissionsStore::tccDBOverride().has_value());
    EXPECT_FALSE(PermissionsStore::isDryRun());
    EXPECT_EQ(PermissionsStore::userDB(), home() + "/Library/Application Support/com.apple.TCC/TCC.db");
    EXPECT_EQ(PermissionsStore::systemDB(), root() + "/Library/Application Support/com.apple.TCC/TCC.db");

    launch.set({"Tessaran", "--tcc-db", "/tmp/a.db", "--tcc-db", "/tmp/b.db"});
    EXPECT_EQ(PermissionsStore::tccDBOverride(), std::optional<QString>("/tmp/a.db"));
    EXPECT_TRUE(PermissionsStore::isDryRun());
    EXPECT_EQ(PermissionsStore::userDB(), "/tmp/a.db");
}

TEST_F(PermissionsStoreTest, OverrideDatabaseIsReadAloneWithoutTheAccessProbe)
{
    const QString fixture = makeModernDatabase(
        scratch() + "/fixture.db", {
                                       "('kTCCServiceCamera', 'com.example.app', 0, 2, 'UNUSED', 1)",
                                       "('kTCCServiceMicrophone', 'com.example.app', 0, 0, 'UNUSED', 1)",
                                   });
    makeModernDatabase(systemDBPath(), {"('kTCCServiceCamera', 'com.example.system', 0, 2, 'UNUSED', 1)"});
    const ScopedLaunchArgs launch({"Tessaran", "--tcc-db", fixture});

    int changes = 0;
    QObject::connect(store.get(), &PermissionsStore::changed, store.get(), [&] { ++changes; });
    store->reload();
    EXPECT_TRUE(store->fullDiskAccess());
    EXPECT_TRUE(store->loading());
    EXPECT_FALSE(store->loaded());
    ASSERT_EQ(store->own().size(), 10);
    // The program's own Full Disk Access row still tells the truth about the real home.
    EXPECT_EQ(store->own().at(3).id, "kTCCServiceSystemPolicyAllFiles");
    EXPECT_EQ(store->own().at(3).status, PermissionsStore::OwnStatus::notNeeded)
        << "no privacy folder in the home: no such permission to be without";

    ASSERT_EQ(reads.blocks.size(), 1);
    reads.runAll();
    EXPECT_TRUE(store->loading()) << "published on the main queue";
    clock.runPending();
    EXPECT_FALSE(store->loading());
    EXPECT_TRUE(store->loaded());
    EXPECT_GT(changes, 0);
    ASSERT_EQ(store->entries().size(), 2);
    for (const TCCEntry &e : store->entries())
        EXPECT_EQ(e.source, TCCSource::user);
    EXPECT_FALSE(store->userError().has_value());
    EXPECT_FALSE(store->systemError().has_value());
}

TEST_F(PermissionsStoreTest, ReloadDuringAReadRefreshesOnlyOwnAndAccess)
{
    const QString fixture = makeModernDatabase(scratch() + "/fixture.db", {});
    const ScopedLaunchArgs launch({"Tessaran", "--tcc-db", fixture});
    AccessibilityTrust::setPermissionExists(true);
    store->reload();
    ASSERT_EQ(reads.blocks.size(), 1);
    AccessibilityTrust::setTrusted(false);
    store->reload();
    EXPECT_EQ(reads.blocks.size(), 1) << "no second read is queued";
    EXPECT_EQ(store->own().first().status, PermissionsStore::OwnStatus::denied);
    reads.runAll();
    clock.runPending();
    EXPECT_FALSE(store->loading());
    EXPECT_EQ(reads.blocks.size(), 0);
}

TEST_F(PermissionsStoreTest, EachDatabaseFailsOnItsOwnAndLosingAccessKeepsTheError)
{
    // The folder is listable (access), the user database is absent, the system one holds rows.
    QDir().mkpath(tccFolder());
    makeModernDatabase(systemDBPath(), {"('kTCCServiceCamera', 'com.example.app', 0, 2, 'UNUSED', 1)"});
    store->reload();
    EXPECT_TRUE(store->fullDiskAccess());
    EXPECT_EQ(store->own().at(3).status, PermissionsStore::OwnStatus::granted);
    reads.runAll();
    clock.runPending();
    ASSERT_EQ(store->entries().size(), 1);
    EXPECT_EQ(store->entries().first().source, TCCSource::system);
    EXPECT_EQ(store->userError(), std::optional<TCCReadError>(TCCReadError::missing()));
    EXPECT_FALSE(store->systemError().has_value());

    QDir(tccFolder()).removeRecursively();
    store->reload();
    EXPECT_FALSE(store->fullDiskAccess());
    EXPECT_TRUE(store->entries().isEmpty());
    EXPECT_TRUE(store->loaded());
    EXPECT_TRUE(reads.blocks.isEmpty());
    EXPECT_EQ(store->userError(), std::optional<TCCReadError>(TCCReadError::missing()));
}

TEST_F(PermissionsStoreTest, SystemDatabaseFailsOnItsOwn)
{
    QDir().mkpath(tccFolder());
    makeModernDatabase(userDBPath(), {"('kTCCServiceCamera', 'com.example.app', 0, 2, 'UNUSED', 1)"});
    makeDatabase(systemDBPath(), {"CREATE TABLE other (x INTEGER)"});
    store->reload();
    reads.runAll();
    clock.runPending();
    ASSERT_EQ(store->entries().size(), 1);
    EXPECT_EQ(store->entries().first().source, TCCSource::user);
    EXPECT_FALSE(store->userError().has_value());
    EXPECT_EQ(store->systemError(),
              std::optional<TCCReadError>(TCCReadError::badSchema("access tablosu yok")));
}

TEST_F(PermissionsStoreTest, OwnPermissionsFollowThePlatformAnswers)
{
    using R = PrivacyAccess::Resource;
    using S = PermissionsStore::OwnStatus;
    desktop.setScreenCaptureAllowed(true);
    PrivacyAccess::setAuthorizationStatus(R::camera, 3);
    PrivacyAccess::setAuthorizationStatus(R::microphone, 2);
    PrivacyAccess::setAuthorizationStatus(R::contacts, 0);
    PrivacyAccess::setAuthorizationStatus(R::calendars, 4); // write-only access
    PrivacyAccess::setAuthorizationStatus(R::photos, 4);    // limited
    PrivacyAccess::setAuthorizationStatus(R::location, 1);
    store->refreshOwn();
    QStringList ids;
    QList<S> statuses;
    for (const auto &p : store->own()) {
        ids << p.id;
        statuses << p.status;
    }
    EXPECT_EQ(
        ids, (QStringList{"kTCCServiceAccessibility", "kTCCServiceScreenCapture", "kTCCServiceListenEvent",
                          "kTCCServiceSystemPolicyAllFiles", "kTCCServiceCamera", "kTCCServiceMicrophone",
                          "kTCCServiceAddressBook", "kTCCServiceCalendar", "kTCCServicePhotos", "Location"}));
    // X11 asks for no Accessibility, screen-capture or input-monitoring permission: none is
    // claimed granted.
    EXPECT_EQ(statuses, (QList<S>{S::notNeeded, S::notNeeded, S::notNeeded, S::notNeeded, S::granted, S::denied,
                                  S::notDetermined, S::granted, S::limited, S::denied}));
    EXPECT_EQ(PermissionsStore::label(store->own().at(8).status), "Sınırlı");
    EXPECT_EQ(PermissionsStore::label(store->own().at(0).status), "Gerekmiyor");
    // Where the system has them (the simulated world), their answers are shown.
    AccessibilityTrust::setPermissionExists(true);
    PrivacyAccess::setListenEventPermissionExists(true);
    desktop.setScreenCapturePermissionExists(true);
    store->refreshOwn();
    EXPECT_EQ(store->own().at(0).status, S::granted);
    EXPECT_EQ(store->own().at(1).status, S::granted);
    EXPECT_EQ(store->own().at(2).status, S::denied);
    EXPECT_EQ(store->own().first().usedFor,
              "Pencere Yaslama, Alt-Tab, Kapat Tuşuyla Çık, Windows Klavyesi kısayolları");

    struct Rule
    {
        int raw;
        S a, b, c;
    };
    const Rule rules[] = {
        {0, S::notDetermined, S::notDetermined, S::notDetermined},
        {1, S::denied, S::denied, S::denied},
        {2, S::denied, S::denied, S::denied},
        {3, S::granted, S::granted, S::granted},
        {4, S::denied, S::granted, S::limited},
        {99, S::denied, S::granted, S::denied},
        {-1, S::denied, S::granted, S::denied},
    };
    for (const Rule &r : rules) {
        EXPECT_EQ(PermissionsStore::ruleA(r.raw), r.a) << r.raw;
        EXPECT_EQ(PermissionsStore::ruleB(r.raw), r.b) << r.raw;
        EXPECT_EQ(PermissionsStore::ruleC(r.raw), r.c) << r.raw;
    }
}

TEST_F(PermissionsStoreTest, NamesLocationsAndIcons)
{
    makeApp("Example.app", "com.example.app");
    makeApp("My.apps Tool.app", "com.example.tool");
    const QString node = writeScript(scratch() + "/bin/node", "exit 0\n");

    EXPECT_EQ(store->displayName(node), "node");
    EXPECT_EQ(store->displayName("/usr/local/bin/node.js"), "node.js");
    EXPECT_EQ(store->displayName("com.example.app"), "Example");
    // Only the bundle's extension goes.
    EXPECT_EQ(store->displayName("com.example.tool"), "My.apps Tool");
    EXPECT_EQ(store->displayName("com.example.absent"), "com.example.absent");

    EXPECT_TRUE(store->clientExists(node));
    EXPECT_FALSE(store->clientExists(scratch() + "/bin/gone"));
    EXPECT_TRUE(store->clientExists("com.example.app"));
    EXPECT_FALSE(store->clientExists("com.example.absent"));
    EXPECT_EQ(store->appURL("com.example.app"), std::optional<QString>(root() + "/Applications/Example.app"));

    // Misses of the application lookup are remembered for the life of the store.
    makeApp("Late.app", "com.example.absent");
    EXPECT_FALSE(store->appURL("com.example.absent").has_value());
    EXPECT_EQ(store->displayName("com.example.absent"), "com.example.absent");

    const QImage icon = store->icon("com.example.app");
    ASSERT_FALSE(icon.isNull());
    EXPECT_EQ(icon.size(), QSize(32, 32));
    EXPECT_TRUE(store->icon("com.example.absent").isNull());

    // A missing file has no icon and is looked up again next time.
    const QString later = scratch() + "/bin/later";
    EXPECT_TRUE(store->icon(later).isNull());
    writeScript(later, "exit 0\n");
    EXPECT_EQ(store->icon(later).size(), QSize(32, 32));
}

TEST_F(PermissionsStoreTest, DryRunOnlyReports)
{
    const QString fixture = makeModernDatabase(scratch() + "/fixture.db", {});
    const ScopedLaunchArgs launch({"Tessaran", "--tcc-db", fixture});
    const QString log = scratch() + "/tccutil.log";
    ToolPaths::set("tccutil", writeScript(scratch() + "/tccutil", "echo \"$@\" >> '" + log.toUtf8() + "'\n"));
    const auto argv =
        TCCCommands::resetArguments(makeEntry("kTCCServiceCamera", "com.example.app", TCCAuth::allowed));
    ASSERT_TRUE(argv);
    store->reset(*argv, "Example · Kamera");
    EXPECT_EQ(
        store->message(),
        std::optional<QString>("Deneme kipi: komut çalıştırılmadı — tccutil reset Camera com.example.app"));
    EXPECT_TRUE(resets.blocks.isEmpty());
    EXPECT_TRUE(reads.blocks.isEmpty()) << "no reload";
    EXPECT_FALSE(store->loaded());
    EXPECT_FALSE(QFile::exists(log));
    store->setMessage(std::nullopt);
    EXPECT_FALSE(store->message().has_value());
}

TEST_F(PermissionsStoreTest, ResetsThroughAFakeTccutil)
{
    const QString log = scratch() + "/tccutil.log";
    const QByteArray logLine =
        "printf '%s|' \"$@\" >> '" + log.toUtf8() + "'; echo >> '" + log.toUtf8() + "'\n";
    struct Case
    {
        const char *what;
        QByteArray body; // empty: the file is there but not executable
        QString expected;
    };
    const QString cmd = "tccutil reset All com.example.app";
    const Case cases[] = {
        {"success", logLine + "exit 0\n",
         "Example izinleri sıfırlandı; uygulama bir dahaki sefere yeniden izin ister. (" + cmd + ")"},
        {"exit 1 without output", logLine + "exit 1\n", "Sıfırlanamadı (" + cmd + "): çıkış 1"},
        {"one line on standard error",
         logLine + "echo 'tccutil: No such bundle identifier \"com.example.app\"' >&2\nexit 2\n",
         "Sıfırlanamadı (" + cmd + "): tccutil: No such bundle identifier \"com.example.app\""},
        {"not executable", "", "Sıfırlanamadı (" + cmd + "): çıkış -1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(log);
        const QString tool = c.body.isEmpty()
                                 ? writeFile(scratch() + "/tccutil-plain", "#!/bin/sh\nexit 0\n", 0644)
                                 : writeScript(scratch() + "/tccutil", c.body);
        ToolPaths::set("tccutil", tool);
        const auto argv = TCCCommands::resetAllArguments("com.example.app");
        ASSERT_TRUE(argv);
        PermissionsStore fresh(desktop);
        fresh.setUtilityQueue(reads.executor());
        fresh.setUserInitiatedQueue([](std::function<void()> fn) { fn(); });
        fresh.reset(*argv, "Example izinleri");
        EXPECT_FALSE(fresh.message().has_value()) << "the outcome arrives on the main queue";
        EXPECT_FALSE(fresh.loaded());
        clock.runPending();
        EXPECT_EQ(fresh.message(), std::optional<QString>(c.expected));
        EXPECT_TRUE(fresh.loaded()) << "every reset reloads";
        if (!c.body.isEmpty()) {
            QFile f(log);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_EQ(f.readAll(), "reset|All|com.example.app|\n");
        }
        reads.blocks.clear();
    }
}

TEST_F(PermissionsStoreTest, SettingsLinks)
{
    PermissionsStore::openSettings(TCCCatalog::info("kTCCServiceCamera"));
    PermissionsStore::openFullDiskAccessSettings();
    PermissionsStore::openSettings(TCCCatalog::info("kTCCServiceSystemPolicySysAdminFiles"));
    EXPECT_EQ(SystemSettings::openedURLs(),
              (QStringList{"x-apple.systempreferences:com.apple.preference.security?Privacy_Camera",
                           "x-apple.systempreferences:com.apple.preference.security?Privacy_AllFiles",
                           "x-apple.systempreferences:com.apple.preference.security"}));
}

// A page closed, or a test ended, while a read or a reset is under way: the work finishes on the
// pool after the store is gone, and its memory may already hold something else.
TEST_F(PermissionsStoreTest, WorkThatOutlivesTheStoreTouchesNothingOfIt)
{
    const QString fixture = makeModernDatabase(scratch() + "/fixture.db", {});
    ScopedLaunchArgs launch({"Tessaran", "--tcc-db", fixture});
    ToolPaths::set("tccutil", writeScript(scratch() + "/tccutil", "exit 0\n"));
    const auto argv = TCCCommands::resetAllArguments("com.example.app");
    ASSERT_TRUE(argv);
    launch.set({"Tessaran"});
    for (const bool resetting : {false, true}) {
        SCOPED_TRACE(resetting ? "reset" : "read");
        alignas(PermissionsStore) std::byte storage[sizeof(PermissionsStore)];
        auto *gone = new (storage) PermissionsStore(desktop);
        gone->setUtilityQueue(reads.executor());
        gone->setUserInitiatedQueue(resets.executor());
        if (resetting) {
            gone->reset(*argv, "Example izinleri");
            ASSERT_EQ(resets.blocks.size(), 1);
        } else {
            launch.set({"Tessaran", "--tcc-db", fixture});
            gone->reload();
            ASSERT_EQ(reads.blocks.size(), 1);
        }
        gone->~PermissionsStore();
        std::memset(storage, 0x5a, sizeof storage);
        reads.runAll();
        resets.runAll();
        clock.runPending();
        EXPECT_EQ(clock.pendingCount(), 0u);
        launch.set({"Tessaran"});
    }
}
