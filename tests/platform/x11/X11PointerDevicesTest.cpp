// The session's pointing devices on a private Xvfb, judged by xinput: what is listed, how the
// acceleration reads and writes as a pointer resolution, and devices leaving and coming back.
#include "platform/x11/X11PointerDevices.h"

#include "X11TestDisplay.h"
#include "platform/FileSystem.h"
#include "platform/PointerScale.h"
#include "platform/x11/XcbConnection.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <string>
#include <xcb/xinput.h>

namespace {

const QString kResolution = QStringLiteral("HIDPointerResolution");
const QString kLinear = QStringLiteral("HIDUseLinearScalingMouseAcceleration");

class X11PointerDevicesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TESSARAN_REQUIRE_X11();
        ASSERT_TRUE(display.start());
        devices.reset(X11PointerDevices::open(display.nameBytes()));
        ASSERT_TRUE(devices);
        QByteArray out;
        ASSERT_EQ(
            display.run(QStringLiteral("xinput"),
                        {QStringLiteral("list"), QStringLiteral("--id-only"), QStringLiteral("Xvfb mouse")},
                        &out),
            0)
            << "xinput is missing (scripts/setup-deps.sh)";
        mouseID = out.trimmed().toInt();
        ASSERT_GT(mouseID, 0);
    }
    void TearDown() override
    {
        if (mouseID <= 0)
            return;
        // The next test finds the server's defaults, attached.
        xinput({QStringLiteral("reattach"), id(), QStringLiteral("Virtual core pointer")});
        xinput(
            {QStringLiteral("set-prop"), id(), QStringLiteral("Device Accel Profile"), QStringLiteral("0")});
        xinput({QStringLiteral("set-prop"), id(), QStringLiteral("Device Accel Constant Deceleration"),
                QStringLiteral("1")});
        for (const char *name :
             {"libinput Accel Speed", "libinput Accel Profile Enabled", "libinput Natural Scrolling Enabled",
              "Device Node", "libinput Tapping Enabled"})
            xinput({QStringLiteral("delete-prop"), id(), QLatin1String(name)});
    }

    QString id() const { return QString::number(mouseID); }
    int xinput(const QStringList &arguments) const
    {
        return display.run(QStringLiteral("xinput"), arguments);
    }
    // `xinput list-props`: property name → value as xinput prints it.
    std::map<std::string, std::string> props() const
    {
        QByteArray out;
        display.run(QStringLiteral("xinput"), {QStringLiteral("list-props"), id()}, &out);
        return XSession::xinputProps(out);
    }
    HIDServiceRef mouse() const
    {
        for (const HIDServiceRef &service : devices->services())
            if (service->property(QStringLiteral("LocationID")) == QVariant(qint64(mouseID)))
                return service;
        return nullptr;
    }

    X11TestDisplay display;
    std::unique_ptr<X11PointerDevices> devices;
    int mouseID = 0;
};

} // namespace

// Xvfb has its mouse and the master's XTEST pointer: only the mouse is a device, named, placed by
// its id and without vendor (Xvfb gives no product id), with a mouse's usage.
TEST_F(X11PointerDevicesTest, ListsTheSlavePointersButNotTheXtestOne)
{
    QStringList names;
    for (const HIDServiceRef &service : devices->services())
        names << service->property(QStringLiteral("Product")).toString();
    EXPECT_EQ(names, QStringList{QStringLiteral("Xvfb mouse")});
    const HIDServiceRef service = mouse();
    ASSERT_TRUE(service);
    EXPECT_FALSE(service->property(QStringLiteral("VendorID")).isValid());
    EXPECT_FALSE(service->property(QStringLiteral("ProductID")).isValid());
    EXPECT_FALSE(service->property(QStringLiteral("Transport")).isValid());

    auto manager = devices->createManager();
    manager->setDeviceMatching(
        {{{QStringLiteral("DeviceUsagePage"), 1}, {QStringLiteral("DeviceUsage"), 2}}});
    ASSERT_EQ(manager->devices().size(), 1);
    EXPECT_EQ(manager->devices().first()->property(QStringLiteral("Product")), QStringLiteral("Xvfb mouse"));
    manager->setDeviceMatching(
        {{{QStringLiteral("DeviceUsagePage"), 13}, {QStringLiteral("DeviceUsage"), 5}}});
    EXPECT_TRUE(manager->devices().isEmpty()) << "a mouse is no touchpad";
    EXPECT_FALSE(manager->open()) << "other programs' raw input is not watched";
}

// The server's own acceleration: a deceleration of 1 is speed 0.5; speed 1 divides motion less,
// linear is the profile without acceleration, and the values read put the device back exactly.
TEST_F(X11PointerDevicesTest, ServerAccelerationMovesWithTheScaleAndComesBackExactly)
{
    // An odd starting value, which the scale's rounding alone would not give back.
    ASSERT_EQ(xinput({QStringLiteral("set-prop"), id(), QStringLiteral("Device Accel Constant Deceleration"),
                      QStringLiteral("2.718281")}),
              0);
    const HIDServiceRef service = mouse();
    ASSERT_TRUE(service);
    const QVariant resolution = service->property(kResolution);
    const QVariant linear = service->property(kLinear);
    EXPECT_EQ(linear, QVariant(qint64(0)));
    EXPECT_NEAR(PointerScale::fromFixed1616(resolution.toLongLong()),
                2.718281 * PointerScale::pointerResolution(0.5), 1e-3);

    EXPECT_TRUE(
        service->setProperty(kResolution, PointerScale::fixed1616(PointerScale::pointerResolution(1))));
    EXPECT_TRUE(service->setProperty(kLinear, qint64(1)));
    std::map<std::string, std::string> now = props();
    EXPECT_EQ(now["Device Accel Profile"], "-1");
    EXPECT_EQ(now["Device Accel Constant Deceleration"], "0.516667");
    EXPECT_EQ(service->property(kLinear), QVariant(qint64(1)));

    EXPECT_TRUE(service->setProperty(kResolution, resolution));
    EXPECT_TRUE(service->setProperty(kLinear, linear));
    now = props();
    EXPECT_EQ(now["Device Accel Profile"], "0");
    EXPECT_EQ(now["Device Accel Constant Deceleration"], "2.718281");

    // Speed 0.5 is the server's default deceleration; a value that is no integer, or a property
    // the device has no such thing for, is refused.
    EXPECT_TRUE(
        service->setProperty(kResolution, PointerScale::fixed1616(PointerScale::pointerResolution(0.5))));
    EXPECT_EQ(props()["Device Accel Constant Deceleration"], "1.000000");
    EXPECT_FALSE(service->setProperty(kResolution, QStringLiteral("77")));
    EXPECT_FALSE(service->setProperty(QStringLiteral("HIDPointerAcceleration"), qint64(1)));
}

// A libinput device (its properties planted on Xvfb's mouse, which the server keeps as given):
// the accel speed −1…1 is speed 0…1, linear is the flat profile alone, and restoring puts the
// driver's own values back.
TEST_F(X11PointerDevicesTest, LibinputSpeedAndFlatProfile)
{
    ASSERT_EQ(
        xinput({QStringLiteral("set-prop"), QStringLiteral("--type=float"), QStringLiteral("--format=32"),
                id(), QStringLiteral("libinput Accel Speed"), QStringLiteral("0.123")}),
        0);
    ASSERT_EQ(xinput({QStringLiteral("set-prop"), QStringLiteral("--type=int"), QStringLiteral("--format=8"),
                      id(), QStringLiteral("libinput Accel Profile Enabled"), QStringLiteral("0"),
                      QStringLiteral("0"), QStringLiteral("1")}),
              0);
    const HIDServiceRef service = mouse();
    ASSERT_TRUE(service);
    const QVariant resolution = service->property(kResolution);
    const QVariant linear = service->property(kLinear);
    EXPECT_EQ(linear, QVariant(qint64(0))) << "the custom profile is not flat";
    EXPECT_NEAR(PointerScale::pointerSpeed(PointerScale::fromFixed1616(resolution.toLongLong())),
                (0.123 + 1) / 2, 1e-6);

    const struct
    {
        double speed;
        const char *accel;
    } speeds[] = {{1, "1.000000"}, {0, "-1.000000"}, {0.75, "0.500000"}, {1.5, "1.000000"}};
    for (const auto &row : speeds) {
        EXPECT_TRUE(service->setProperty(
            kResolution, PointerScale::fixed1616(PointerScale::pointerResolution(row.speed))));
        EXPECT_EQ(props()["libinput Accel Speed"], std::string(row.accel)) << row.speed;
    }
    // The fallback of a device that had no value, 400.0, is a slow pointer, not an error.
    EXPECT_TRUE(service->setProperty(kResolution, qint64(26214400)));
    EXPECT_EQ(props()["libinput Accel Speed"], "-0.862069");

    EXPECT_TRUE(service->setProperty(kLinear, qint64(1)));
    EXPECT_EQ(props()["libinput Accel Profile Enabled"], "0, 1, 0");
    EXPECT_EQ(service->property(kLinear), QVariant(qint64(1)));
    // Not linear is the device's own profile again once it was read as such; otherwise adaptive.
    EXPECT_TRUE(service->setProperty(kLinear, qint64(0)));
    EXPECT_EQ(props()["libinput Accel Profile Enabled"], "0, 0, 1");
    {
        std::unique_ptr<X11PointerDevices> fresh(X11PointerDevices::open(display.nameBytes()));
        ASSERT_TRUE(fresh);
        ASSERT_EQ(fresh->services().size(), 1);
        EXPECT_TRUE(fresh->services().first()->setProperty(kLinear, qint64(0)));
        EXPECT_EQ(props()["libinput Accel Profile Enabled"], "1, 0, 0");
    }

    EXPECT_TRUE(service->setProperty(kResolution, resolution));
    EXPECT_TRUE(service->setProperty(kLinear, linear));
    std::map<std::string, std::string> now = props();
    EXPECT_EQ(now["libinput Accel Speed"], "0.123000");
    EXPECT_EQ(now["libinput Accel Profile Enabled"], "0, 0, 1");
    // The libinput properties win over the server's, which stay untouched.
    EXPECT_EQ(now["Device Accel Constant Deceleration"], "1.000000");
    EXPECT_EQ(now["Device Accel Profile"], "0");
}

// libinput's natural scrolling (planted on Xvfb's mouse) reads and writes as 1 or 0; a device
// without it has no such switch and refuses a write.
TEST_F(X11PointerDevicesTest, LibinputNaturalScrolling)
{
    const QString natural = QStringLiteral("NaturalScrolling");
    const HIDServiceRef service = mouse();
    ASSERT_TRUE(service);
    EXPECT_FALSE(service->property(natural).isValid());
    EXPECT_FALSE(service->setProperty(natural, qint64(0)));
    EXPECT_EQ(props().count("libinput Natural Scrolling Enabled"), 0u) << "nothing is created";

    ASSERT_EQ(xinput({QStringLiteral("set-prop"), QStringLiteral("--type=int"), QStringLiteral("--format=8"),
                      id(), QStringLiteral("libinput Natural Scrolling Enabled"), QStringLiteral("1")}),
              0);
    EXPECT_EQ(service->property(natural), QVariant(qint64(1)));
    EXPECT_TRUE(service->setProperty(natural, qint64(0)));
    EXPECT_EQ(props()["libinput Natural Scrolling Enabled"], "0");
    EXPECT_EQ(service->property(natural), QVariant(qint64(0)));
    EXPECT_TRUE(service->setProperty(natural, qint64(1)));
    EXPECT_EQ(props()["libinput Natural Scrolling Enabled"], "1");
}

// A driver's "Device Node" (planted as a string on Xvfb's mouse) leads to the kernel's bus: the
// device's transport. A node that is no event device, or a bus not known, tells nothing.
TEST_F(X11PointerDevicesTest, TransportIsTheKernelsBusOfTheDeviceNode)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    FileSystem::setSystemRoot(root.path());
    const auto bus = [&](const char *event, const QByteArray &value) {
        const QString folder = root.path() + QStringLiteral("/sys/class/input/") + QLatin1String(event) +
                               QStringLiteral("/device/id");
        QDir().mkpath(folder);
        QFile file(folder + QStringLiteral("/bustype"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(value);
    };
    bus("event7", "0003\n");
    bus("event8", "0005\n");
    bus("event9", "0011\n");
    bus("event10", "0019\n");
    XcbConnection conn(display.nameBytes());
    ASSERT_TRUE(conn.isValid());
    const auto plant = [&](const QByteArray &node) {
        const QByteArray value = node + '\0';
        QByteArray padded = value + QByteArray((4 - value.size() % 4) % 4, '\0'); // xcb reads whole words
        std::free(xcb_request_check(conn.get(), xcb_input_xi_change_property_checked(
                                                    conn.get(), quint16(mouseID), XCB_PROP_MODE_REPLACE, 8,
                                                    conn.atom("Device Node"), XCB_ATOM_STRING,
                                                    quint32(value.size()), padded.constData())));
    };
    const struct
    {
        QByteArray node;
        QVariant transport;
    } cases[] = {
        {"/dev/input/event7", QStringLiteral("USB")},
        {"/dev/input/event8", QStringLiteral("Bluetooth")},
        {"/dev/input/event9", QStringLiteral("PS/2")},
        {"/dev/input/event10", QVariant()},
        {"/dev/input/event11", QVariant()},
        {"/dev/input/../event7", QVariant()},
    };
    for (const auto &c : cases) {
        plant(c.node);
        std::unique_ptr<X11PointerDevices> fresh(X11PointerDevices::open(display.nameBytes()));
        ASSERT_TRUE(fresh);
        ASSERT_EQ(fresh->services().size(), 1);
        EXPECT_EQ(fresh->services().first()->property(QStringLiteral("Transport")), c.transport)
            << c.node.constData();
    }
    FileSystem::setSystemRoot(QString());
}

// A device with libinput's tapping switch is a touchpad: the digitizer's usage, and built in, so
// that the kind follows even where its name says nothing of a touchpad.
TEST_F(X11PointerDevicesTest, ADeviceThatTapsIsABuiltInTouchpad)
{
    const HIDServiceRef plain = mouse();
    ASSERT_TRUE(plain);
    EXPECT_FALSE(plain->property(QStringLiteral("Built-In")).isValid());
    XcbConnection conn(display.nameBytes());
    ASSERT_TRUE(conn.isValid());
    ASSERT_NE(conn.atom("libinput Tapping Enabled"), xcb_atom_t(XCB_ATOM_NONE));
    ASSERT_EQ(
        xinput({QStringLiteral("set-prop"), id(), QStringLiteral("--type=int"), QStringLiteral("--format=8"),
                QStringLiteral("libinput Tapping Enabled"), QStringLiteral("1")}),
        0);
    std::unique_ptr<X11PointerDevices> fresh(X11PointerDevices::open(display.nameBytes()));
    ASSERT_TRUE(fresh);
    ASSERT_EQ(fresh->services().size(), 1);
    EXPECT_EQ(fresh->services().first()->property(QStringLiteral("Built-In")), QVariant(true));
    auto manager = fresh->createManager();
    manager->setDeviceMatching(
        {{{QStringLiteral("DeviceUsagePage"), 13}, {QStringLiteral("DeviceUsage"), 5}}});
    EXPECT_EQ(manager->devices().size(), 1);
}

// A scheduled manager hears of the device there; floated off its master the device leaves,
// attached again it comes back. Only a scheduled manager hears of any of it.
TEST_F(X11PointerDevicesTest, DevicesLeavingAndComingBackReachScheduledManagers)
{
    auto manager = devices->createManager();
    auto idle = devices->createManager();
    QStringList heard;
    int idleHeard = 0;
    manager->setDeviceMatchingCallback([&](const HIDDeviceRef &device) {
        heard << QStringLiteral("+") + device->property(QStringLiteral("Product")).toString();
    });
    manager->setDeviceRemovalCallback([&](const HIDDeviceRef &device) {
        heard << QStringLiteral("-") + device->property(QStringLiteral("Product")).toString();
    });
    idle->setDeviceMatchingCallback([&](const HIDDeviceRef &) { ++idleHeard; });
    idle->setDeviceRemovalCallback([&](const HIDDeviceRef &) { ++idleHeard; });
    manager->schedule();
    manager->schedule(); // once is enough
    EXPECT_TRUE(heard.isEmpty()) << "never inside schedule()";
    // As a HID manager, the newly scheduled one hears of the device already there.
    ASSERT_TRUE(waitUntil([&] { return heard.size() == 1; })) << heard.join(u' ').toStdString();
    EXPECT_EQ(heard, QStringList{QStringLiteral("+Xvfb mouse")});
    heard.clear();

    ASSERT_EQ(xinput({QStringLiteral("float"), id()}), 0);
    ASSERT_TRUE(waitUntil([&] { return heard.size() == 1; })) << heard.join(u' ').toStdString();
    EXPECT_EQ(heard, QStringList{QStringLiteral("-Xvfb mouse")});
    EXPECT_TRUE(manager->devices().isEmpty());

    ASSERT_EQ(xinput({QStringLiteral("reattach"), id(), QStringLiteral("Virtual core pointer")}), 0);
    ASSERT_TRUE(waitUntil([&] { return heard.size() == 2; })) << heard.join(u' ').toStdString();
    EXPECT_EQ(heard.last(), QStringLiteral("+Xvfb mouse"));
    EXPECT_EQ(manager->devices().size(), 1);
    EXPECT_EQ(idleHeard, 0);

    // A manager that outlives the devices' object is merely empty.
    devices.reset();
    EXPECT_TRUE(manager->devices().isEmpty());
}
