// Pointer speed and linear movement set on a real X pointer (Xvfb's mouse) through the mouse
// module, judged by `xinput list-props`.
#include "TempHome.h"
#include "XSession.h"
#include "mouse/MousePrefs.h"
#include "mouse/MouseService.h"
#include "mouse/PointerController.h"
#include "platform/AccessibilityTrust.h"
#include "platform/Defaults.h"
#include "platform/sim/SimEventTaps.h"
#include "platform/x11/X11PointerDevices.h"

#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <string>

namespace {

const char *const kProfile = "Device Accel Profile";
const char *const kDeceleration = "Device Accel Constant Deceleration";
const char *const kNatural = "libinput Natural Scrolling Enabled";

class PointerSpeedX11Test : public TempHomeTest
{
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        TESSARAN_REQUIRE_X11();
        devices.reset(X11PointerDevices::open());
        ASSERT_TRUE(devices);
        int status = -1;
        mouseID =
            XSession::run(QStringLiteral("xinput"),
                          {QStringLiteral("list"), QStringLiteral("--id-only"), QStringLiteral("Xvfb mouse")},
                          &status)
                .trimmed()
                .toInt();
        ASSERT_EQ(status, 0) << "xinput is missing (scripts/setup-deps.sh)";
        ASSERT_GT(mouseID, 0);
        // Values of the device's own, which no rounding of the speed scale would give back.
        setProp(kProfile, QStringLiteral("2"));
        setProp(kDeceleration, QStringLiteral("1.7"));
        before = props();
        ASSERT_EQ(before[kProfile], "2");
        ASSERT_EQ(before[kDeceleration], "1.700000");
    }
    void TearDown() override
    {
        service.reset();
        if (mouseID > 0) {
            XSession::run(QStringLiteral("xinput"),
                          {QStringLiteral("delete-prop"), QString::number(mouseID), QLatin1String(kNatural)});
            setProp(kProfile, QStringLiteral("0"));
            setProp(kDeceleration, QStringLiteral("1"));
        }
        devices.reset();
        TempHomeTest::TearDown();
    }

    void setProp(const QString &name, const QString &value) const
    {
        XSession::run(QStringLiteral("xinput"),
                      {QStringLiteral("set-prop"), QString::number(mouseID), name, value});
    }
    std::map<std::string, std::string> props() const
    {
        return XSession::xinputProps(XSession::run(QStringLiteral("xinput"),
                                                   {QStringLiteral("list-props"), QString::number(mouseID)}));
    }
    PointingDeviceInfo xvfbMouse() const
    {
        PointingDeviceInfo info;
        info.name = QStringLiteral("Xvfb mouse");
        info.locationID = mouseID;
        return info;
    }

    std::unique_ptr<X11PointerDevices> devices;
    SimEventTaps taps;
    std::unique_ptr<MouseService> service;
    int mouseID = 0;
    std::map<std::string, std::string> before;
};

} // namespace

// Speed 1 and linear change the pointer; a second apply changes it again; restoring puts back
// what was there before the first, exactly.
TEST_F(PointerSpeedX11Test, ApplyingChangesThePointerAndRestoringPutsItBack)
{
    PointerController pointer([this] { return QList<PointingDeviceInfo>{xvfbMouse()}; }, *devices);
    pointer.apply(xvfbMouse(), 1.0, true);
    std::map<std::string, std::string> now = props();
    EXPECT_EQ(now[kProfile], "-1") << "linear: no acceleration";
    EXPECT_EQ(now[kDeceleration], "0.516667") << "speed 1: resolution 40 of 77.42";

    pointer.apply(xvfbMouse(), 0.25, false);
    now = props();
    EXPECT_EQ(now[kDeceleration], "1.878788") << "speed 0.25: resolution 145.45";
    EXPECT_EQ(now[kProfile], "2") << "accelerated again as the device was";

    pointer.restoreAll();
    EXPECT_EQ(props(), before);
    EXPECT_TRUE(pointer.originals().isEmpty());
}

// The module as the page drives it: the device list is the session's, a managed pointer follows
// its card at once, and switching the module off restores it.
TEST_F(PointerSpeedX11Test, TheServiceListsTheSessionsPointerAndRestoresItWhenSwitchedOff)
{
    AccessibilityTrust::setTrusted(false); // pointer settings need no tap
    service = std::make_unique<MouseService>(taps, *devices, *devices, Defaults::standard());
    EXPECT_TRUE(service->devicesReal());
    EXPECT_TRUE(service->pointerReal());
    service->setWatchingPage(true);
    ASSERT_EQ(service->devices().size(), 1);
    const PointingDeviceInfo device = service->devices().first();
    EXPECT_EQ(device.key(), QStringLiteral("0:0:Xvfb mouse"));
    EXPECT_EQ(device.locationID, mouseID);
    EXPECT_EQ(device.kind, PointingKind::mouse);

    service->setWanted(true);
    EXPECT_EQ(props(), before) << "no card manages the pointer yet";
    service->update(device, [](MouseDeviceSettings &s) {
        s.managePointer = true;
        s.pointerSpeed = 1.0;
        s.disableAcceleration = true;
    });
    std::map<std::string, std::string> now = props();
    EXPECT_EQ(now[kProfile], "-1");
    EXPECT_EQ(now[kDeceleration], "0.516667");

    service->setWanted(false);
    EXPECT_EQ(props(), before);

    // On again, the stored card applies again; leaving the pointer to the system restores it.
    service->setWanted(true);
    EXPECT_EQ(props()[kProfile], "-1");
    service->update(device, [](MouseDeviceSettings &s) { s.managePointer = false; });
    EXPECT_EQ(props(), before);
}

// At login the module starts with its stored settings and without its page: the session's
// pointers present then get their managed speed, as does a pointer that leaves and comes back
// with the server's values.
TEST_F(PointerSpeedX11Test, StoredSettingsReachThePointersPresentAtStartAndOnesPluggedInLater)
{
    MouseSettingsBook book;
    MouseDeviceSettings managed = MouseDeviceSettings::defaults(PointingKind::mouse);
    managed.managePointer = true;
    managed.pointerSpeed = 1.0;
    managed.disableAcceleration = true;
    book.perDevice.insert(QStringLiteral("0:0:Xvfb mouse"), managed);
    MousePrefs::book.write(Defaults::standard(), book);

    service = std::make_unique<MouseService>(taps, *devices, *devices, Defaults::standard());
    service->setWanted(true);
    EXPECT_TRUE(XSession::waitUntil([&] { return props()[kDeceleration] == "0.516667"; }))
        << "at start: " << props()[kDeceleration];
    EXPECT_EQ(props()[kProfile], "-1");

    // Unplugged, its values back to the server's own, and plugged in again.
    const QString id = QString::number(mouseID);
    XSession::run(QStringLiteral("xinput"), {QStringLiteral("float"), id});
    ASSERT_TRUE(XSession::waitUntil([&] { return service->devices().isEmpty(); }));
    setProp(kProfile, QStringLiteral("0"));
    setProp(kDeceleration, QStringLiteral("1"));
    XSession::run(QStringLiteral("xinput"),
                  {QStringLiteral("reattach"), id, QStringLiteral("Virtual core pointer")});
    EXPECT_TRUE(XSession::waitUntil([&] { return props()[kDeceleration] == "0.516667"; }))
        << "plugged in again: " << props()[kDeceleration];
    EXPECT_EQ(props()[kProfile], "-1");

    service->setWanted(false);
    EXPECT_EQ(props(), before) << "the values from before the module's first change";
}

// A libinput mouse (its natural scrolling planted on Xvfb's mouse, on as a desktop may set it):
// with the module on, the mouse's reversal scrolls it in Windows' direction; off, its own again.
TEST_F(PointerSpeedX11Test, AMouseScrollsInWindowsDirectionWhileTheModuleIsOn)
{
    // xinput plants a property only under a name the server knows; asking for it makes it known.
    ASSERT_EQ(devices->services().size(), 1);
    EXPECT_FALSE(
        devices->services().first()->property(PointerController::naturalScrollingProperty).isValid());
    ASSERT_EQ(
        XSession::run(QStringLiteral("xinput"),
                      {QStringLiteral("set-prop"), QStringLiteral("--type=int"), QStringLiteral("--format=8"),
                       QString::number(mouseID), QLatin1String(kNatural), QStringLiteral("1")})
            .size(),
        0);
    ASSERT_EQ(props()[kNatural], "1");
    service = std::make_unique<MouseService>(taps, *devices, *devices, Defaults::standard());
    service->setWanted(true);
    EXPECT_TRUE(XSession::waitUntil([&] { return props()[kNatural] == "0"; })) << props()[kNatural];
    EXPECT_EQ(props()[kDeceleration], "1.700000") << "speed is not managed by default";

    service->setWanted(false);
    EXPECT_EQ(props()[kNatural], "1");
}
