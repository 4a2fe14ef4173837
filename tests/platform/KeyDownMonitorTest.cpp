#include "platform/KeyDownMonitor.h"

#include "platform/KeyboardLayout.h"
#include "platform/sim/SimHotKeyRegistrar.h"

#include <QKeyEvent>
#include <gtest/gtest.h>

namespace {

TEST(KeyDownMonitorTest, MonitorsSeeKeysInOrderUntilOneConsumesThem)
{
    QStringList seen;
    const auto first = KeyDownMonitor::add([&](const KeyDownEvent &e) {
        seen << QStringLiteral("first %1").arg(e.keyCode);
        return e.keyCode == 53;
    });
    const auto second = KeyDownMonitor::add([&](const KeyDownEvent &e) {
        seen << QStringLiteral("second %1").arg(e.keyCode);
        return false;
    });
    EXPECT_EQ(KeyDownMonitor::count(), 2);
    EXPECT_FALSE(KeyDownMonitor::dispatch({0, 0, QStringLiteral("a")}));
    EXPECT_TRUE(KeyDownMonitor::dispatch({53, 0, {}}));
    EXPECT_EQ(seen, (QStringList{"first 0", "second 0", "first 53"}));

    KeyDownMonitor::remove(first);
    KeyDownMonitor::remove(second);
    EXPECT_EQ(KeyDownMonitor::count(), 0);
    EXPECT_FALSE(KeyDownMonitor::dispatch({53, 0, {}}));
}

TEST(KeyDownMonitorTest, AMonitorMayRemoveItselfWhileHandling)
{
    KeyDownMonitor::Token token = 0;
    int calls = 0;
    token = KeyDownMonitor::add([&](const KeyDownEvent &) {
        ++calls;
        KeyDownMonitor::remove(token);
        return true;
    });
    EXPECT_TRUE(KeyDownMonitor::dispatch({1, 0, {}}));
    EXPECT_FALSE(KeyDownMonitor::dispatch({1, 0, {}}));
    EXPECT_EQ(calls, 1);
}

TEST(KeyDownMonitorTest, QtKeyPressesBecomeMacKeyCodesAndFlags)
{
    // X11 key code 38 is evdev 30, the A key.
    QKeyEvent withScanCode(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier | Qt::AltModifier, 38, 0, 0,
                           QStringLiteral("a"));
    const auto a = KeyDownMonitor::fromQt(withScanCode);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->keyCode, 0u);
    EXPECT_EQ(a->modifierFlags, KeyDownEvent::controlFlag | KeyDownEvent::optionFlag);

    // Without a native code (offscreen), the Qt key decides.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::ShiftModifier | Qt::MetaModifier);
    const auto esc = KeyDownMonitor::fromQt(escape);
    ASSERT_TRUE(esc);
    EXPECT_EQ(esc->keyCode, 53u);
    EXPECT_EQ(esc->modifierFlags, KeyDownEvent::shiftFlag | KeyDownEvent::commandFlag);

    QKeyEvent unknown(QEvent::KeyPress, Qt::Key_MediaPlay, Qt::NoModifier);
    EXPECT_FALSE(KeyDownMonitor::fromQt(unknown));

    EXPECT_EQ(KeyDownMonitor::macKeyCodeForX11(86 + 8), 10u) << "the ISO key";
    EXPECT_EQ(KeyDownMonitor::macKeyCodeForX11(59 + 8), 122u) << "F1";
    EXPECT_EQ(KeyDownMonitor::macKeyCodeForX11(3), std::nullopt);
}

TEST(KeyboardLayoutTest, CurrentLayoutIsUsUntilChosen)
{
    InputSources::reset();
    ASSERT_TRUE(InputSources::currentLayout());
    EXPECT_EQ(InputSources::currentLayout()->id(), KeyboardLayout::us().id());
    InputSources::setCurrentLayout(KeyboardLayout::turkishQ());
    EXPECT_EQ(InputSources::currentLayout()->translate(34), QStringLiteral("ı"));
    EXPECT_EQ(InputSources::currentLayout()->translate(200), std::nullopt);
    InputSources::setCurrentLayout(std::nullopt);
    EXPECT_FALSE(InputSources::currentLayout());
    InputSources::reset();
}

TEST(SimHotKeyRegistrarTest, RefusesTakenCombinationsAndDeliversPresses)
{
    SimHotKeyRegistrar sim;
    QList<quint32> pressed;
    sim.installHandler([&](HotKeyRegistrar::HotKeyID id) {
        pressed << id.id;
        return 0;
    });
    HotKeyRegistrar::Ref ref = 0;
    EXPECT_EQ(sim.registerHotKey(1, 256, {fourCharCode("TSRN"), 7}, &ref), 0);
    EXPECT_NE(ref, 0u);
    HotKeyRegistrar::Ref second = 99;
    EXPECT_EQ(sim.registerHotKey(1, 256, {fourCharCode("TSRN"), 8}, &second),
              HotKeyRegistrar::eventHotKeyExistsErr);
    EXPECT_EQ(second, 0u);
    EXPECT_EQ(sim.simulatePress(1, 256), std::optional<int>(0));
    EXPECT_EQ(sim.simulatePress(1, 512), std::nullopt);
    EXPECT_EQ(pressed, QList<quint32>{7});
    EXPECT_EQ(sim.unregisterHotKey(ref), 0);
    EXPECT_EQ(sim.unregisterHotKey(ref), HotKeyRegistrar::eventHotKeyInvalidErr);
    EXPECT_EQ(fourCharCode("TSRN"), 0x5453524Eu);
}

} // namespace
