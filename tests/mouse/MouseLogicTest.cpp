#include "mouse/KeyLayout.h"
#include "mouse/MouseLogic.h"

#include "platform/KeyboardLayout.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

MouseDeviceSettings plain(qint64 lines = 0, double speed = 1.0, bool reverseV = false, bool reverseH = false)
{
    MouseDeviceSettings s = MouseDeviceSettings::defaults(PointingKind::trackpad);
    s.linesPerNotch = lines;
    s.scrollSpeed = speed;
    s.reverseVertical = reverseV;
    s.reverseHorizontal = reverseH;
    return s;
}

ScrollValues wheel(qint64 line, double fixed = 0, double point = 0, bool continuous = false)
{
    ScrollValues v;
    v.lineV = line;
    v.fixedV = fixed;
    v.pointV = point;
    v.continuous = continuous;
    return v;
}

} // namespace

TEST(MouseLogicTest, Transforms)
{
    struct Case
    {
        const char *what;
        ScrollValues in;
        MouseDeviceSettings settings;
        ScrollValues out;
    };
    ScrollValues fractional = wheel(0, 0.3, 1.7);
    fractional.lineH = 2;
    fractional.pointH = -0.25;
    ScrollValues continuousIn = wheel(2, 2.0, 20.0, true);
    ScrollValues horizontal;
    horizontal.lineH = -2;
    horizontal.fixedH = -2;
    horizontal.pointH = -24;
    ScrollValues horizontalOut;
    horizontalOut.lineH = 3;
    horizontalOut.fixedH = 3;
    horizontalOut.pointH = 36;
    const QList<Case> cases{
        {"fixed step from fixed-point delta", wheel(0, 0.1), plain(3), wheel(3, 3.0, 36.0)},
        {"fixed step without any delta", wheel(0, 0), plain(3), wheel(0, 0, 0)},
        {"fixed step with NaN fixed delta", wheel(0, std::nan("")), plain(3), wheel(0, 0, 0)},
        {"fixed step reversed", wheel(-1), plain(5, 1.0, true), wheel(5, 5.0, 60.0)},
        {"fixed step ignores speed", wheel(1, 1, 9), plain(2, 3.0), wheel(2, 2.0, 24.0)},
        {"horizontal fixed step reversed", horizontal, plain(3, 1.0, false, true), horizontalOut},
        {"continuous is scaled, not stepped", continuousIn, plain(3, 1.5), wheel(3, 3.0, 30.0, true)},
        {"speed 1.5 on 1", wheel(1, 1, 10), plain(0, 1.5), wheel(2, 1.5, 15)},
        {"speed 1.5 on -1", wheel(-1), plain(0, 1.5), wheel(-2)},
        {"speed 0.5 on 1", wheel(1), plain(0, 0.5), wheel(1)},
        {"speed 0.5 on 3", wheel(3), plain(0, 0.5), wheel(2)},
        {"speed 0.05 acts as 0.1", wheel(20, 20, 100), plain(0, 0.05), wheel(2, 2, 10)},
        {"speed NaN acts as 0.1", wheel(20), plain(0, std::nan("")), wheel(2)},
        {"speed 25 acts as 10", wheel(-2, -2, -5), plain(0, 25), wheel(-20, -20, -50)},
        {"zero line stays zero", wheel(0, 0, 0), plain(0, 2.0), wheel(0)},
        {"speed 1 unchanged, fractions kept", fractional, plain(0, 1.0), fractional},
        {"reversal of zeros", wheel(0), plain(0, 1.0, true, true), wheel(0)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(MouseLogic::transform(c.in, c.settings), c.out);
    }
}

TEST(MouseLogicTest, KindAndButtons)
{
    EXPECT_EQ(MouseLogic::kind(false, 0, 0), PointingKind::mouse);
    EXPECT_EQ(MouseLogic::kind(true, 0, 0), PointingKind::trackpad);
    EXPECT_EQ(MouseLogic::kind(false, 1, 0), PointingKind::trackpad);
    EXPECT_EQ(MouseLogic::kind(false, 0, 3), PointingKind::trackpad);
    EXPECT_EQ(MouseLogic::navigation(3), MouseLogic::Navigation::back);
    EXPECT_EQ(MouseLogic::navigation(4), MouseLogic::Navigation::forward);
    for (qint64 button : {0, 1, 2, 5, -1})
        EXPECT_EQ(MouseLogic::navigation(button), std::nullopt) << button;
}

TEST(SmoothScrollerTest, QueueingAndSteps)
{
    SmoothScroller s;
    s.add(10, 0);
    s.add(-4, 0);
    EXPECT_DOUBLE_EQ(s.remainingV, -4);
    s.add(0, 0);
    EXPECT_DOUBLE_EQ(s.remainingV, -4);
    s.add(-2, 5);
    EXPECT_DOUBLE_EQ(s.remainingV, -6);
    EXPECT_DOUBLE_EQ(s.remainingH, 5);

    // No time, no output, except a remainder under half a pixel.
    SmoothScroller tiny;
    tiny.add(0.4, 3);
    const auto [v, h] = tiny.step(0);
    EXPECT_DOUBLE_EQ(v, 0.4);
    EXPECT_DOUBLE_EQ(h, 0);
    EXPECT_FALSE(tiny.isIdle());
    EXPECT_EQ(tiny.step(-1).second, 0);

    SmoothScroller last;
    last.add(0.4, 0);
    EXPECT_DOUBLE_EQ(last.step(1.0 / 120).first, 0.4);
    EXPECT_TRUE(last.isIdle());
}

TEST(SmoothScrollerTest, ThirtySixPixelsGlideOutInThirtySixSteps)
{
    SmoothScroller s;
    s.add(36, 0);
    double total = 0;
    int steps = 0;
    while (!s.isIdle() && steps < 100) {
        total += s.step(1.0 / 120).first;
        ++steps;
    }
    EXPECT_EQ(steps, 36);
    EXPECT_NEAR(total, 36, 0.5);
}

TEST(MouseLogicTest, PointerSpeedScale)
{
    EXPECT_EQ(MouseLogic::fixed1616(MouseLogic::pointerResolution(0.5)), qint64(std::llround(77.41935483870968 * 65536)));
    EXPECT_NEAR(MouseLogic::pointerResolution(0.5), 77.42, 0.01);
    EXPECT_NEAR(MouseLogic::pointerResolution(0.25), 145.45, 0.01);
    EXPECT_NEAR(MouseLogic::pointerResolution(0.75), 52.75, 0.01);
    EXPECT_EQ(MouseLogic::fixed1616(MouseLogic::pointerResolution(0)), 1200 * 65536);
    EXPECT_EQ(MouseLogic::fixed1616(MouseLogic::pointerResolution(-3)), 1200 * 65536);
    EXPECT_EQ(MouseLogic::fixed1616(MouseLogic::pointerResolution(std::nan(""))), 1200 * 65536);
    EXPECT_EQ(MouseLogic::fixed1616(MouseLogic::pointerResolution(1)), 2621440);
    EXPECT_EQ(MouseLogic::fixed1616(MouseLogic::pointerResolution(1.5)), 2621440);

    EXPECT_NEAR(MouseLogic::pointerSpeed(400), 0.069, 0.001);
    EXPECT_DOUBLE_EQ(MouseLogic::pointerSpeed(40), 1);
    EXPECT_NEAR(MouseLogic::pointerSpeed(1200), 0, 1e-12);
    EXPECT_DOUBLE_EQ(MouseLogic::pointerSpeed(0), 0.5);
    EXPECT_DOUBLE_EQ(MouseLogic::pointerSpeed(5000), 0);
    EXPECT_DOUBLE_EQ(MouseLogic::pointerSpeed(10), 1);

    EXPECT_EQ(MouseLogic::fixed1616(400), 26214400);
    EXPECT_EQ(MouseLogic::fixed1616(-0.5 / 65536), -1); // half away from zero
    EXPECT_DOUBLE_EQ(MouseLogic::fromFixed1616(26214400), 400);
}

TEST(KeyLayoutTest, BracketKeysOnTheCurrentLayout)
{
    InputSources::reset();
    EXPECT_EQ(KeyLayout::keyCode(QStringLiteral("[")), quint16(33));
    EXPECT_EQ(KeyLayout::keyCode(QStringLiteral("]")), quint16(30));
    EXPECT_EQ(KeyLayout::keyCode(QStringLiteral("a")), quint16(0));
    // Turkish Q types brackets only with a modifier.
    InputSources::setCurrentLayout(KeyboardLayout::turkishQ());
    EXPECT_EQ(KeyLayout::keyCode(QStringLiteral("[")), std::nullopt);
    EXPECT_EQ(KeyLayout::keyCode(QStringLiteral("]")), std::nullopt);
    EXPECT_EQ(KeyLayout::keyCode(QStringLiteral("ğ")), quint16(33));
    InputSources::setCurrentLayout(std::nullopt);
    EXPECT_EQ(KeyLayout::keyCode(QStringLiteral("[")), std::nullopt);
    InputSources::reset();
}
