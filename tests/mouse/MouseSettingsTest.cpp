#include "mouse/MouseSettings.h"

#include "platform/sim/SimHID.h"

#include <gtest/gtest.h>

namespace {

QByteArray settingsJson(const char *overrides = "")
{
    return QByteArray(R"({"reverseVertical":false,"reverseHorizontal":false,"linesPerNotch":0,)"
                      R"("scrollSpeed":1.5,"smoothScroll":false,"managePointer":true,"pointerSpeed":0.25,)"
                      R"("disableAcceleration":false)")
           + overrides + "}";
}

const QByteArray kFullSettings = settingsJson(R"(,"sideButtons":true)");

PointingDeviceInfo infoOf(const QVariantMap &properties)
{
    SimHID::Device device;
    device.properties = properties;
    return PointingDeviceInfo::fromDevice(device);
}

} // namespace

TEST(MouseSettingsBookTest, JsonDocuments)
{
    struct Case
    {
        const char *what;
        QByteArray json;
        bool readable;
    };
    const QByteArray full = kFullSettings;
    const QList<Case> cases{
        {"valid", R"({"perDevice":{"1:2:M":)" + full + R"(},"perKind":["trackpad",)" + full + "]}", true},
        {"empty", R"({"perDevice":{},"perKind":[]})", true},
        {"extra member", R"({"perDevice":{"1:2:M":)" + settingsJson(R"(,"sideButtons":true,"x":1)")
                             + R"(},"perKind":[],"version":3})",
         true},
        {"missing sideButtons", R"({"perDevice":{"1:2:M":)" + settingsJson() + R"(},"perKind":[]})", false},
        {"odd perKind", R"({"perDevice":{},"perKind":["mouse",)" + full + R"(,"trackpad"]})", false},
        {"unknown kind", R"({"perDevice":{},"perKind":["pen",)" + full + "]}", false},
        {"kind not a string", R"({"perDevice":{},"perKind":[1,)" + full + "]}", false},
        {"no perKind", R"({"perDevice":{}})", false},
        {"no perDevice", R"({"perKind":[]})", false},
        {"bool as number", R"({"perDevice":{"k":)" + settingsJson(R"(,"sideButtons":1)") + R"(},"perKind":[]})",
         false},
        {"fractional lines", R"({"perDevice":{"k":)"
                                 + QByteArray(kFullSettings).replace(R"("linesPerNotch":0)", R"("linesPerNotch":2.5)")
                                 + R"(},"perKind":[]})",
         false},
        {"speed as text", R"({"perDevice":{"k":)"
                              + QByteArray(kFullSettings).replace(R"("scrollSpeed":1.5)", R"("scrollSpeed":"1.5")")
                              + R"(},"perKind":[]})",
         false},
        {"not JSON", "{perDevice", false},
        {"array root", "[]", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(MouseSettingsBook::fromJson(c.json).has_value(), c.readable);
    }
}

TEST(MouseSettingsBookTest, PerKindAppliesToUnlistedDevicesAndUnknownSources)
{
    const auto book = MouseSettingsBook::fromJson(R"({"perDevice":{},"perKind":["mouse",)" + kFullSettings + "]}");
    ASSERT_TRUE(book);
    MouseDeviceSettings stored = MouseDeviceSettings::defaults(PointingKind::trackpad);
    stored.scrollSpeed = 1.5;
    stored.managePointer = true;
    stored.pointerSpeed = 0.25;
    stored.sideButtons = true;
    EXPECT_EQ(book->settings(QStringLiteral("1:2:X"), PointingKind::mouse), stored);
    EXPECT_EQ(book->settings(std::nullopt, PointingKind::mouse), stored);
    EXPECT_EQ(book->settings(std::nullopt, PointingKind::trackpad), MouseDeviceSettings::defaults(PointingKind::trackpad));

    MouseSettingsBook withDevice = *book;
    MouseDeviceSettings own;
    own.linesPerNotch = 5;
    withDevice.perDevice.insert(QStringLiteral("1:2:X"), own);
    EXPECT_EQ(withDevice.settings(QStringLiteral("1:2:X"), PointingKind::mouse), own);
    EXPECT_EQ(withDevice.settings(QStringLiteral("1:2:Y"), PointingKind::mouse), stored);
}

TEST(MouseSettingsBookTest, WriterRoundTripsAndRefusesNumbersJsonCannotHold)
{
    MouseSettingsBook book;
    MouseDeviceSettings a;
    a.linesPerNotch = 8;
    a.scrollSpeed = 2.75;
    book.perDevice.insert(QStringLiteral("12:34:Fare Ş"), a);
    book.perKind.insert(PointingKind::trackpad, MouseDeviceSettings::defaults(PointingKind::trackpad));
    const auto json = book.toJson();
    ASSERT_TRUE(json);
    EXPECT_EQ(MouseSettingsBook::fromJson(*json), book);
    EXPECT_TRUE(json->contains(R"("perKind":["trackpad",{)"));
    EXPECT_EQ(MouseSettingsBook().toJson(), QByteArray(R"({"perDevice":{},"perKind":[]})"));

    book.perDevice[QStringLiteral("12:34:Fare Ş")].pointerSpeed = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(book.toJson(), std::nullopt);
}

TEST(MouseSettingsTest, DefaultsAndPassthrough)
{
    EXPECT_FALSE(MouseDeviceSettings::defaults(PointingKind::mouse).isPassthrough());
    EXPECT_TRUE(MouseDeviceSettings::defaults(PointingKind::trackpad).isPassthrough());
    MouseDeviceSettings s = MouseDeviceSettings::defaults(PointingKind::trackpad);
    s.managePointer = true;
    s.sideButtons = true;
    s.pointerSpeed = 0.9;
    EXPECT_TRUE(s.isPassthrough());
    s.scrollSpeed = 1.0000001;
    EXPECT_FALSE(s.isPassthrough());
    s.scrollSpeed = 1.0;
    s.reverseHorizontal = true;
    EXPECT_FALSE(s.isPassthrough());
    const MouseDeviceSettings mouse = MouseDeviceSettings::defaults(PointingKind::mouse);
    EXPECT_TRUE(mouse.reverseVertical && mouse.smoothScroll && mouse.sideButtons && mouse.disableAcceleration);
    EXPECT_EQ(mouse.linesPerNotch, 3);
}

TEST(PointingDeviceInfoTest, IdentityFromRegistryProperties)
{
    struct Case
    {
        const char *what;
        QVariantMap properties;
        QString key;
        PointingKind kind;
    };
    const QList<Case> cases{
        {"plain mouse", SimHID::pointerProperties(12, 34, 5, QStringLiteral("X")), QStringLiteral("12:34:X"),
         PointingKind::mouse},
        {"no product, external", {{QStringLiteral("VendorID"), 1}}, QStringLiteral("1:0:Adsız cihaz"),
         PointingKind::mouse},
        {"empty product, built in",
         {{QStringLiteral("Product"), QString()}, {QStringLiteral("Built-In"), true}},
         QStringLiteral("0:0:Adsız cihaz"),
         PointingKind::trackpad},
        {"built-in Mouse", {{QStringLiteral("Product"), QStringLiteral("Dahili MOUSE")}, {QStringLiteral("Built-In"), true}},
         QStringLiteral("0:0:Dahili MOUSE"), PointingKind::mouse},
        {"external Touchpad", {{QStringLiteral("Product"), QStringLiteral("Acme TouchPad")}},
         QStringLiteral("0:0:Acme TouchPad"), PointingKind::trackpad},
        {"wrongly typed", {{QStringLiteral("VendorID"), QStringLiteral("12")}, {QStringLiteral("Product"), 7},
                           {QStringLiteral("Built-In"), QStringLiteral("yes")}},
         QStringLiteral("0:0:Adsız cihaz"), PointingKind::mouse},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const PointingDeviceInfo info = infoOf(c.properties);
        EXPECT_EQ(info.key(), c.key);
        EXPECT_EQ(info.id(), c.key);
        EXPECT_EQ(info.kind, c.kind);
    }
    const PointingDeviceInfo full = infoOf(SimHID::pointerProperties(1, 2, 3, QStringLiteral("M"), QStringLiteral("USB"),
                                                                     QStringLiteral("Acme")));
    EXPECT_EQ(full.locationID, 3);
    EXPECT_EQ(full.manufacturer, QStringLiteral("Acme"));
    EXPECT_EQ(full.transport, QStringLiteral("USB"));
}

TEST(PointingDeviceInfoTest, TransportLabels)
{
    const QList<QPair<QString, QString>> cases{
        {QStringLiteral("usb"), QStringLiteral("USB")},
        {QStringLiteral("Bluetooth Low Energy"), QStringLiteral("Bluetooth")},
        {QStringLiteral("BluetoothLE"), QStringLiteral("Bluetooth")},
        {QStringLiteral("bluetooth"), QStringLiteral("Bluetooth")},
        {QStringLiteral("SPI"), QStringLiteral("Dahili")},
        {QStringLiteral("FIFO"), QStringLiteral("Dahili")},
        {QStringLiteral("i2c"), QStringLiteral("Dahili")},
        {QString(), QStringLiteral("—")},
        {QStringLiteral("AirPlay Kit"), QStringLiteral("AirPlay Kit")},
    };
    for (const auto &[transport, label] : cases) {
        PointingDeviceInfo info;
        info.transport = transport;
        EXPECT_EQ(info.transportLabel(), label) << transport.toStdString();
    }
}
