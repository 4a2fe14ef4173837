#include "mouse/MousePageModel.h"

#include <gtest/gtest.h>

using MousePageModel::Tile;

namespace {

PointingDeviceInfo pageDevice(PointingKind kind, const QString &name = QStringLiteral("Fare"), qint64 location = 1)
{
    PointingDeviceInfo d;
    d.vendorID = 1;
    d.productID = 2;
    d.locationID = location;
    d.name = name;
    d.kind = kind;
    return d;
}

} // namespace

TEST(MousePageModelTest, StatusTiles)
{
    EXPECT_EQ(MousePageModel::transformTile(true, false), (Tile{"Etkin", "Yalnız kaydırma ve yan tuşlar"}));
    EXPECT_EQ(MousePageModel::transformTile(true, true), (Tile{"Etkin", "Yalnız kaydırma ve yan tuşlar"}));
    EXPECT_EQ(MousePageModel::transformTile(false, true), (Tile{"Kapalı", "Modül kapalı"}));
    EXPECT_EQ(MousePageModel::transformTile(false, false), (Tile{"İzin bekliyor", "Erişilebilirlik gerekli"}));

    const PointingDeviceInfo mouse = pageDevice(PointingKind::mouse);
    const PointingDeviceInfo trackpad = pageDevice(PointingKind::trackpad);
    EXPECT_EQ(MousePageModel::deviceTile({}), (Tile{"0", ""}));
    EXPECT_EQ(MousePageModel::deviceTile({mouse, mouse, trackpad}), (Tile{"3", "2 fare · 1 trackpad"}));
    EXPECT_EQ(MousePageModel::deviceTile({trackpad}), (Tile{"1", "1 trackpad"}));
    EXPECT_EQ(MousePageModel::deviceTile({mouse}), (Tile{"1", "1 fare"}));

    EXPECT_EQ(MousePageModel::attributionTile(true), (Tile{"Cihaz başına", "Olayın kaynağı biliniyor"}));
    EXPECT_EQ(MousePageModel::attributionTile(false), (Tile{"Türe göre", "Fare / trackpad"}));

    EXPECT_TRUE(MousePageModel::showsInputMonitoringCard(true, false));
    EXPECT_FALSE(MousePageModel::showsInputMonitoringCard(true, true));
    EXPECT_FALSE(MousePageModel::showsInputMonitoringCard(false, false));
}

TEST(MousePageModelTest, CardRowsFollowKindAndSettings)
{
    using Rows = MousePageModel::CardRows;
    MouseDeviceSettings mouse = MouseDeviceSettings::defaults(PointingKind::mouse);
    const MouseDeviceSettings trackpad = MouseDeviceSettings::defaults(PointingKind::trackpad);
    // lines, smooth, scroll speed, pointer speed, acceleration, buttons
    EXPECT_EQ(MousePageModel::cardRows(PointingKind::trackpad, trackpad), (Rows{false, false, true, false, false, false}));
    EXPECT_EQ(MousePageModel::cardRows(PointingKind::mouse, mouse), (Rows{true, true, false, false, false, true}));
    mouse.linesPerNotch = 0;
    EXPECT_EQ(MousePageModel::cardRows(PointingKind::mouse, mouse), (Rows{true, true, true, false, false, true}));
    mouse.managePointer = true;
    EXPECT_EQ(MousePageModel::cardRows(PointingKind::mouse, mouse), (Rows{true, true, true, true, true, true}));
    // A trackpad's rows ignore a fixed step stored for it.
    MouseDeviceSettings stepped = trackpad;
    stepped.linesPerNotch = 3;
    EXPECT_TRUE(MousePageModel::cardRows(PointingKind::trackpad, stepped).scrollSpeed);
}

TEST(MousePageModelTest, Texts)
{
    const QList<QPair<double, QString>> scroll{{1.0, "1,0×"}, {2.5, "2,5×"}, {0.5, "0,5×"}, {2.96, "3,0×"}};
    for (const auto &[value, text] : scroll)
        EXPECT_EQ(MousePageModel::scrollSpeedLabel(value), text) << value;
    const QList<QPair<double, QString>> pointer{{0.5, "50"}, {0.0, "0"}, {1.0, "100"}, {0.005, "1"}, {0.994, "99"},
                                                {-0.001, "0"}};
    for (const auto &[value, text] : pointer)
        EXPECT_EQ(MousePageModel::pointerSpeedLabel(value), text) << value;

    PointingDeviceInfo usb = pageDevice(PointingKind::mouse);
    usb.transport = QStringLiteral("USB");
    EXPECT_EQ(MousePageModel::deviceSubtitle(usb), QStringLiteral("Fare · USB"));
    PointingDeviceInfo pad = pageDevice(PointingKind::trackpad);
    pad.manufacturer = QStringLiteral("Apple");
    pad.transport = QStringLiteral("Bluetooth Low Energy");
    EXPECT_EQ(MousePageModel::deviceSubtitle(pad), QStringLiteral("Apple · Trackpad · Bluetooth"));
    EXPECT_EQ(MousePageModel::deviceSubtitle(pageDevice(PointingKind::mouse)), QStringLiteral("Fare · —"));

    EXPECT_EQ(MousePageModel::sectionTitle(QStringLiteral("Kaydırma")), QStringLiteral("KAYDIRMA"));
    EXPECT_EQ(MousePageModel::sectionTitle(QStringLiteral("İmleç")), QStringLiteral("İMLEÇ"));
    EXPECT_EQ(MousePageModel::sectionTitle(QStringLiteral("Düğmeler")), QStringLiteral("DÜĞMELER"));

    EXPECT_EQ(MousePageModel::reverseVerticalDetail(PointingKind::trackpad), QStringLiteral("Kapalıyken sistemdeki gibi."));
    QStringList titles;
    for (qint64 lines : MousePageModel::lineChoices())
        titles << MousePageModel::lineChoiceTitle(lines);
    EXPECT_EQ(titles, (QStringList{"Sistem", "1 satır", "2 satır", "3 satır", "4 satır", "5 satır", "6 satır",
                                   "8 satır", "10 satır"}));

    // Two identical mice: one key, two cards.
    const PointingDeviceInfo first = pageDevice(PointingKind::mouse, QStringLiteral("Fare"), 1);
    const PointingDeviceInfo second = pageDevice(PointingKind::mouse, QStringLiteral("Fare"), 2);
    EXPECT_EQ(first.key(), second.key());
    EXPECT_NE(MousePageModel::cardIdentity(first), MousePageModel::cardIdentity(second));
}
