// The desktop's permission store read and changed over a private session bus, with the real
// xdg-permission-store answering and its own Lookup judging.
#include "platform/PortalPermissions.h"

#include "PermissionStoreBus.h"
#include "TempHome.h"

class PortalPermissionsTest : public TempHomeTest
{
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        bus = std::make_unique<PermissionStoreBus>(scratch());
    }
    void TearDown() override
    {
        bus.reset();
        TempHomeTest::TearDown();
    }

    std::unique_ptr<PermissionStoreBus> bus;
};

#define REQUIRE_STORE()                                                                                      \
    if (!PermissionStoreBus::installed())                                                                    \
    GTEST_SKIP() << "xdg-permission-store is not installed (package xdg-desktop-portal)"

TEST_F(PortalPermissionsTest, ReadsEveryTableAndRemovesOneApplicationsAnswer)
{
    REQUIRE_STORE();
    ASSERT_TRUE(bus->start());
    ASSERT_TRUE(bus->set("devices", "camera", "org.example.Cam", {"yes"}));
    ASSERT_TRUE(bus->set("devices", "camera", "org.example.Other", {"no"}));
    ASSERT_TRUE(bus->set("location", "location", "org.example.Maps", {"EXACT", "1700000000"}));
    // A table no portal here writes: found through the store's files, listed under its own name.
    ASSERT_TRUE(bus->set("kiosk-mode", "kiosk", "org.example.Cam", {"ask"}));

    EXPECT_TRUE(PortalPermissions::available());
    const QStringList tables = PortalPermissions::tables(bus->dataHome());
    EXPECT_TRUE(tables.contains("kiosk-mode"));
    const PortalPermissions::ReadResult read = PortalPermissions::read(tables);
    ASSERT_FALSE(read.error.has_value()) << read.error->toStdString();
    using G = PortalPermissions::Grant;
    EXPECT_TRUE(read.grants.contains(G{"devices", "camera", "org.example.Cam", {"yes"}}));
    EXPECT_TRUE(read.grants.contains(G{"devices", "camera", "org.example.Other", {"no"}}));
    EXPECT_TRUE(read.grants.contains(G{"location", "location", "org.example.Maps", {"EXACT", "1700000000"}}));
    EXPECT_TRUE(read.grants.contains(G{"kiosk-mode", "kiosk", "org.example.Cam", {"ask"}}));
    EXPECT_EQ(read.grants.size(), 4);

    EXPECT_EQ(PortalPermissions::removeGrant("devices", "camera", "org.example.Cam"), std::nullopt);
    const QMap<QString, QStringList> left = bus->lookup("devices", "camera");
    EXPECT_EQ(left.keys(), QStringList{"org.example.Other"}) << "only that application's answer goes";
}

TEST_F(PortalPermissionsTest, ABusWithoutTheStoreOrNoBusIsAnErrorNotAnEmptyList)
{
    ASSERT_TRUE(bus->startBus());
    EXPECT_FALSE(PortalPermissions::available());
    const auto read = PortalPermissions::read(PortalPermissions::knownTables());
    EXPECT_TRUE(read.error.has_value());
    EXPECT_TRUE(read.grants.isEmpty());
    EXPECT_TRUE(PortalPermissions::removeGrant("devices", "camera", "org.example.Cam").has_value());

    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    EXPECT_FALSE(PortalPermissions::available());
    EXPECT_TRUE(PortalPermissions::read({"devices"}).error.has_value());
}

TEST_F(PortalPermissionsTest, IdsFromTheStoreAreCheckedBeforeTheyAreUsed)
{
    struct Case
    {
        const char *text;
        bool app;
        bool key;
    };
    const Case cases[] = {
        {"org.example.App", true, true},
        {"org.example.App_2-beta", true, true},
        {"", true, false},
        {"camera", false, true},
        {"-rf", false, false},
        {"org.-rf", false, true},
        {"org..App", false, true},
        {"org.2fast", false, true},
        {"../../etc/passwd", false, false},
        {"org.example.App;rm", false, false},
        {"org.example.Ünlü", false, false},
        {".hidden", false, false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(PortalPermissions::isValidAppID(QString::fromUtf8(c.text)), c.app) << c.text;
        EXPECT_EQ(PortalPermissions::isValidKey(QString::fromUtf8(c.text)), c.key) << c.text;
    }
    EXPECT_FALSE(PortalPermissions::isValidAppID(QString(256, 'a').replace(0, 2, "a.")));
    // Refused before any call: no bus is needed to say no.
    EXPECT_EQ(PortalPermissions::removeGrant("devices", "camera", "-rf"),
              std::optional<QString>("Geçersiz kimlik"));
    EXPECT_EQ(PortalPermissions::removeGrant("../db", "camera", "org.example.App"),
              std::optional<QString>("Geçersiz kimlik"));
}
