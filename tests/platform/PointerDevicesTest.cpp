// The kernel's list of input devices, read for the pointing devices among them.
#include "platform/PointerDevices.h"

#include "../support/TempHome.h"
#include "platform/FileSystem.h"

#include <gtest/gtest.h>

namespace {

using Device = PointerDevices::Device;

TEST(PointerDevices, OnlyDevicesWithAMouseHandlerAndTheirKind)
{
    const QByteArray listing = "I: Bus=0011 Vendor=0001 Product=0001 Version=ab41\n"
                               "N: Name=\"AT Translated Set 2 keyboard\"\n"
                               "H: Handlers=sysrq kbd leds event0 \n"
                               "B: EV=120013\n"
                               "\n"
                               "I: Bus=0003 Vendor=046d Product=c077 Version=0111\n"
                               "N: Name=\"Logitech USB Optical Mouse\"\n"
                               "H: Handlers=mouse0 event3 \n"
                               "B: REL=1943\n"
                               "\n"
                               // A pad known only by its axes: absolute, no relative ones.
                               "N: Name=\"ELAN0501:00 04F3:3060\"\n"
                               "H: Handlers=event5 mouse2\n"
                               "B: ABS=273800000000003\n"
                               "\n"
                               "N: Name=\"SynPS/2 Synaptics TouchPad\"\n"
                               "H: Handlers=mouse1 event4\n"
                               "B: REL=0\n"
                               "B: ABS=660800011000003\n"
                               "\n"
                               // "mousedev" is not a mouse handler, and a nameless block is skipped.
                               "N: Name=\"Power Button\"\n"
                               "H: Handlers=kbd mousedev event1\n"
                               "\n"
                               "H: Handlers=mouse3\n";
    EXPECT_EQ(PointerDevices::parse(listing),
              (QList<Device>{{QStringLiteral("Logitech USB Optical Mouse"), false},
                             {QStringLiteral("ELAN0501:00 04F3:3060"), true},
                             {QStringLiteral("SynPS/2 Synaptics TouchPad"), true}}));
    EXPECT_TRUE(PointerDevices::parse({}).isEmpty());
    EXPECT_TRUE(PointerDevices::parse("garbage\n\n\nN: Name=\n").isEmpty());
}

class PointerDevicesFileTest : public TempHomeTest
{
};

TEST_F(PointerDevicesFileTest, ReadFromTheSystemRootAndNoneWithoutTheFile)
{
    EXPECT_TRUE(PointerDevices::connected().isEmpty());
    writeFile(root() + QStringLiteral("/proc/bus/input/devices"),
              "N: Name=\"USB Mouse\"\nH: Handlers=mouse0 event2\nB: REL=3\n");
    EXPECT_EQ(PointerDevices::connected(), (QList<Device>{Device{QStringLiteral("USB Mouse"), false}}));
}

} // namespace
