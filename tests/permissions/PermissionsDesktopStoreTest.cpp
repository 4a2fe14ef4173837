// The permissions store on this desktop's permission store: the real xdg-permission-store on a
// private session bus, seeded and judged through its own calls.
#include "PermissionStoreBus.h"
#include "PermissionsFixture.h"
#include "permissions/PermissionsStore.h"
#include "permissions/PortalEntries.h"
#include "permissions/TCCCatalog.h"
#include "permissions/TCCCommands.h"
#include "platform/AppPaths.h"
#include "platform/PortalPermissions.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>

class PermissionsDesktopStoreTest : public PermissionsTest
{
protected:
    void SetUp() override
    {
        PermissionsTest::SetUp();
        if (!PermissionStoreBus::installed())
            GTEST_SKIP() << "xdg-permission-store is not installed (package xdg-desktop-portal)";
        bus = std::make_unique<PermissionStoreBus>(scratch(), AppPaths::dataHome());
        store = std::make_unique<PermissionsStore>(desktop);
        store->setUtilityQueue([](std::function<void()> fn) { fn(); });
        store->setUserInitiatedQueue([](std::function<void()> fn) { fn(); });
    }
    void TearDown() override
    {
        store.reset();
        bus.reset();
        PermissionsTest::TearDown();
    }

    void load()
    {
        store->reload();
        clock.runPending();
    }

    const TCCEntry *find(const QString &service, const QString &client) const
    {
        for (const TCCEntry &e : store->entries()) {
            if (e.service == service && e.client == client)
                return &e;
        }
        return nullptr;
    }

    std::unique_ptr<PermissionStoreBus> bus;
    std::unique_ptr<PermissionsStore> store;
};

TEST_F(PermissionsDesktopStoreTest, ListsTheStoresAnswersAsTheCatalogsServices)
{
    ASSERT_TRUE(bus->start());
    ASSERT_TRUE(bus->set("devices", "camera", "org.example.Cam", {"yes"}));
    ASSERT_TRUE(bus->set("devices", "microphone", "org.example.Cam", {"no"}));
    ASSERT_TRUE(bus->set("devices", "speakers", "org.example.Cam", {"yes"}));
    ASSERT_TRUE(bus->set("location", "location", "org.example.Maps", {"CITY", "1700000000"}));
    ASSERT_TRUE(bus->set("notifications", "notification", "org.example.Chat", {"ask"}));
    ASSERT_TRUE(bus->set("screenshot", "screenshot", "org.example.Shot", {"yes"}));
    // Neither reaches the page: the empty id (every unsandboxed program) and one no sandbox gives.
    ASSERT_TRUE(bus->set("devices", "camera", "", {"yes"}));
    ASSERT_TRUE(bus->set("devices", "camera", "x; rm -rf ~", {"yes"}));

    load();
    EXPECT_TRUE(store->fullDiskAccess());
    EXPECT_TRUE(store->readsDesktopStore());
    EXPECT_TRUE(store->loaded());
    EXPECT_FALSE(store->userError().has_value());
    struct Row
    {
        const char *service;
        const char *client;
        TCCAuth auth;
    };
    const Row rows[] = {
        {"kTCCServiceCamera", "org.example.Cam", TCCAuth::allowed},
        {"kTCCServiceMicrophone", "org.example.Cam", TCCAuth::denied},
        {"devices/speakers", "org.example.Cam", TCCAuth::allowed},
        {"Location", "org.example.Maps", TCCAuth::limited},
        {"notifications/notification", "org.example.Chat", TCCAuth::unknown},
        {"kTCCServiceScreenCapture", "org.example.Shot", TCCAuth::allowed},
    };
    for (const Row &r : rows) {
        const TCCEntry *e = find(r.service, r.client);
        ASSERT_NE(e, nullptr) << r.service;
        EXPECT_EQ(e->auth, r.auth) << r.service;
    }
    EXPECT_EQ(store->entries().size(), std::size(rows));
    EXPECT_EQ(find("Location", "org.example.Maps")->lastModified,
              std::optional<QDateTime>(QDateTime::fromSecsSinceEpoch(1700000000)));
    // The store's own names get Turkish titles; the catalog's services keep theirs.
    EXPECT_EQ(TCCCatalog::info("devices/speakers").title, "Hoparlör");
    EXPECT_EQ(TCCCatalog::info("notifications/notification").title, "Bildirimler");
}

TEST_F(PermissionsDesktopStoreTest, ResetsRemoveTheAnswersFromTheStore)
{
    ASSERT_TRUE(bus->start());
    ASSERT_TRUE(bus->set("devices", "camera", "org.example.Cam", {"yes"}));
    ASSERT_TRUE(bus->set("devices", "camera", "org.example.Other", {"yes"}));
    ASSERT_TRUE(bus->set("devices", "microphone", "org.example.Cam", {"no"}));
    ASSERT_TRUE(bus->set("location", "location", "org.example.Cam", {"EXACT", "1700000000"}));
    load();

    const TCCEntry *camera = find("kTCCServiceCamera", "org.example.Cam");
    ASSERT_NE(camera, nullptr);
    const auto one = store->resetArguments(*camera);
    ASSERT_TRUE(one);
    EXPECT_EQ(TCCCommands::displayText(*one), "flatpak permission-remove devices camera org.example.Cam");
    store->reset(*one, "org.example.Cam · Kamera");
    clock.runPending();
    EXPECT_EQ(store->message(),
              std::optional<QString>("org.example.Cam · Kamera sıfırlandı; uygulama bir dahaki "
                                     "sefere yeniden izin ister. (flatpak permission-remove "
                                     "devices camera org.example.Cam)"));
    EXPECT_EQ(bus->lookup("devices", "camera").keys(), QStringList{"org.example.Other"});
    EXPECT_EQ(find("kTCCServiceCamera", "org.example.Cam"), nullptr) << "the reset reloads";

    const auto all = store->resetAllArguments("org.example.Cam");
    ASSERT_TRUE(all);
    EXPECT_EQ(TCCCommands::displayText(*all), "flatpak permission-reset org.example.Cam");
    store->reset(*all, "org.example.Cam izinleri");
    clock.runPending();
    EXPECT_TRUE(bus->lookup("devices", "microphone").isEmpty());
    EXPECT_TRUE(bus->lookup("location", "location").isEmpty());
    EXPECT_EQ(bus->lookup("devices", "camera").keys(), QStringList{"org.example.Other"});
    ASSERT_EQ(store->entries().size(), 1);
    EXPECT_EQ(store->entries().first().client, "org.example.Other");

    // A store that went away: the failure is the message, nothing claims success.
    bus->stopStore();
    store->reset(*one, "org.example.Cam · Kamera");
    clock.runPending();
    ASSERT_TRUE(store->message().has_value());
    EXPECT_TRUE(store->message()->startsWith("Sıfırlanamadı (flatpak permission-remove devices camera "
                                             "org.example.Cam): "))
        << store->message()->toStdString();
}

// Any program of the user can fill the store: the list the page gets is cut, and says by how much;
// a reset of one application still reaches its answers past the cut, and its run of removals goes
// over one connection.
TEST_F(PermissionsDesktopStoreTest, AStoreFilledPastTheLimitIsNeverPassedOffAsWhole)
{
    ASSERT_TRUE(bus->start());
    QStringList flood;
    for (int i = 0; i < PortalPermissions::maxResources + 50; ++i)
        flood.append(QStringLiteral("r%1").arg(i, 5, 10, QLatin1Char('0')));
    ASSERT_TRUE(bus->setMany("devices", flood, "org.example.Flood", {"yes"}));
    // The victim's answers are read after the flood's table: past the cut.
    ASSERT_TRUE(bus->set("location", "location", "org.example.Victim", {"EXACT", "1700000000"}));
    ASSERT_TRUE(bus->set("notifications", "notification", "org.example.Victim", {"yes"}));
    QStringList tasks;
    for (int i = 0; i < 20; ++i)
        tasks.append(QStringLiteral("task%1").arg(i));
    ASSERT_TRUE(bus->setMany("background", tasks, "org.example.Victim", {"yes"}));
    const qsizetype resources = flood.size() + 2 + tasks.size();

    load();
    EXPECT_EQ(store->entries().size(), PortalPermissions::maxResources);
    EXPECT_EQ(store->notShown(), resources - PortalPermissions::maxResources);

    // Every connection that joins the bus while the victim's answers are removed.
    QDBusConnection watcher =
        QDBusConnection::connectToBus(qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("joins"));
    ASSERT_TRUE(watcher.isConnected());
    int joined = 0;
    QObject::connect(watcher.interface(), &QDBusConnectionInterface::serviceOwnerChanged, watcher.interface(),
                     [&joined](const QString &name, const QString &before, const QString &) {
                         if (name.startsWith(QLatin1Char(':')) && before.isEmpty())
                             ++joined;
                     });
    watcher.interface()->registeredServiceNames(); // the match rule is in place

    const auto victim = store->resetAllArguments("org.example.Victim");
    ASSERT_TRUE(victim);
    store->reset(*victim, "org.example.Victim izinleri");
    clock.runPending();
    watcher.interface()->registeredServiceNames(); // every earlier signal has arrived
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    // The removals' connection, and the reload's look for the store and read: not one per answer.
    EXPECT_LE(joined, 3);
    ASSERT_TRUE(store->message().has_value());
    EXPECT_TRUE(store->message()->startsWith("org.example.Victim izinleri sıfırlandı"))
        << store->message()->toStdString();
    EXPECT_FALSE(bus->lookup("location", "location").contains("org.example.Victim"));
    EXPECT_FALSE(bus->lookup("notifications", "notification").contains("org.example.Victim"));
    for (const QString &task : std::as_const(tasks))
        EXPECT_FALSE(bus->lookup("background", task).contains("org.example.Victim")) << task.toStdString();
    EXPECT_EQ(bus->lookup("devices", flood.last()).keys(), QStringList{"org.example.Flood"});
    QDBusConnection::disconnectFromBus(QStringLiteral("joins"));
}

TEST_F(PermissionsDesktopStoreTest, WithoutAStoreThePageHasNothingToRead)
{
    ASSERT_TRUE(bus->startBus());
    load();
    EXPECT_FALSE(store->fullDiskAccess());
    EXPECT_FALSE(store->readsDesktopStore());
    EXPECT_TRUE(store->entries().isEmpty());
    EXPECT_TRUE(store->loaded());

    // Ids that are not an application's never become a command.
    EXPECT_FALSE(PortalEntries::resetAllArguments("-rf"));
    EXPECT_FALSE(PortalEntries::resetAllArguments(""));
    TCCEntry hostile = makeEntry("kTCCServiceCamera", "org.example.App;reboot", TCCAuth::allowed);
    EXPECT_FALSE(PortalEntries::resetArguments(hostile));
    hostile = makeEntry("../../x/camera", "org.example.App", TCCAuth::allowed);
    EXPECT_FALSE(PortalEntries::resetArguments(hostile));
    // A catalog service the store has no table for cannot be reset there.
    EXPECT_FALSE(PortalEntries::resetArguments(
        makeEntry("kTCCServiceAccessibility", "org.example.App", TCCAuth::allowed)));
}
