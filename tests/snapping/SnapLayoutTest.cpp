#include "snapping/SnapLayout.h"

#include <gtest/gtest.h>

namespace {

using SnapLayout::Direction;

TEST(SnapLayoutTest, PlaceRoundsEdgesSoNeighboursMeet)
{
    const QRectF odd(0, 0, 1439, 875);
    const QRectF left = SnapLayout::place(SnapLayout::unitRects(SnapAction::leftHalf)[0], odd);
    const QRectF right = SnapLayout::place(SnapLayout::unitRects(SnapAction::rightHalf)[0], odd);
    EXPECT_EQ(left, QRectF(0, 0, 720, 875));
    EXPECT_EQ(right, QRectF(720, 0, 719, 875));
    // First third and last two thirds share an edge too.
    const QRectF first = SnapLayout::place(SnapLayout::unitRects(SnapAction::firstThird)[0], odd);
    const QRectF lastTwo = SnapLayout::place(SnapLayout::unitRects(SnapAction::lastTwoThirds)[0], odd);
    EXPECT_EQ(first.x() + first.width(), lastTwo.x());
    EXPECT_EQ(lastTwo.x() + lastTwo.width(), 1439);
    // The whole unit rectangle is the visible frame; y counts from the top of it.
    const QRectF visible(-1920, 25.4, 1920, 1055);
    EXPECT_EQ(SnapLayout::place({0, 0, 1, 1}, visible), QRectF(-1920, 25, 1920, 1055));
    EXPECT_EQ(SnapLayout::place(SnapLayout::unitRects(SnapAction::topHalf)[0], QRectF(0, 0, 1000, 800)),
              QRectF(0, 400, 1000, 400));
    EXPECT_EQ(SnapLayout::place(SnapLayout::unitRects(SnapAction::bottomRight)[0], QRectF(0, 0, 1000, 800)),
              QRectF(500, 0, 500, 400));
}

TEST(SnapLayoutTest, UnitRectanglesPerAction)
{
    EXPECT_EQ(SnapLayout::unitRects(SnapAction::leftHalf).size(), 3);
    EXPECT_EQ(SnapLayout::unitRects(SnapAction::bottomHalf)[2], QRectF(0, 2.0 / 3.0, 1, 1.0 / 3.0));
    EXPECT_EQ(SnapLayout::unitRects(SnapAction::center), QList<QRectF>{QRectF(0.15, 0.1, 0.7, 0.8)});
    EXPECT_EQ(SnapLayout::unitRects(SnapAction::centerReasonable), QList<QRectF>{QRectF(0.2, 0.2, 0.6, 0.6)});
    for (SnapAction a : {SnapAction::restore, SnapAction::nextDisplay, SnapAction::displayDown})
        EXPECT_TRUE(SnapLayout::unitRects(a).isEmpty());
}

TEST(SnapLayoutTest, CenteredKeepsOrShrinksTheSize)
{
    const QRectF visible(0, 0, 1440, 875);
    EXPECT_EQ(SnapLayout::centered({10, 10, 801, 600}, visible), QRectF(320, 138, 801, 600)); // 319.5 → 320
    EXPECT_EQ(SnapLayout::centered({0, 0, 2000, 1000}, visible), QRectF(0, 0, 1440, 875));
}

TEST(SnapLayoutTest, MoveBetweenDisplays)
{
    const QRectF small(0, 0, 1440, 875);
    const QRectF wide(1440, 0, 2880, 1575);
    // The left half of one display is the left half of a display twice as wide.
    EXPECT_EQ(SnapLayout::move({0, 0, 720, 875}, small, wide), QRectF(1440, 0, 1440, 1575));
    // A zero-width source centres the frame in the target.
    EXPECT_EQ(SnapLayout::move({0, 0, 400, 300}, QRectF(0, 0, 0, 875), wide), QRectF(2680, 638, 400, 300));
    // Wider than the source: exactly as wide as the target, pushed inside.
    EXPECT_EQ(SnapLayout::move({-100, 0, 1600, 875}, small, QRectF(0, 0, 1000, 700)),
              QRectF(0, 0, 1000, 700));
    // Sticking out past the right and top edges: pushed back inside.
    EXPECT_EQ(SnapLayout::move({1400, 800, 200, 100}, small, QRectF(0, 0, 1440, 875)),
              QRectF(1240, 775, 200, 100));
    // Made integral: origin down, far edges up.
    EXPECT_EQ(SnapLayout::move({0, 0, 100, 100}, QRectF(0, 0, 300, 300), QRectF(0.5, 0.5, 300, 300)),
              QRectF(0, 0, 101, 101));
}

TEST(SnapLayoutTest, ScreenIndexPicksTheCentreThenTheLargestOverlap)
{
    const QList<QRectF> screens = {QRectF(0, 0, 1440, 900), QRectF(1440, 0, 1920, 1080)};
    // Centre on the right edge of the first display belongs to the second.
    EXPECT_EQ(SnapLayout::screenIndex({1340, 100, 200, 200}, screens), 1);
    EXPECT_EQ(SnapLayout::screenIndex({1338, 100, 200, 200}, screens), 0);
    // Centre above every display: the largest overlap wins.
    EXPECT_EQ(SnapLayout::screenIndex({900, 850, 600, 400}, screens), 0);
    EXPECT_EQ(SnapLayout::screenIndex({1200, 1000, 600, 400}, screens), 1);
    EXPECT_EQ(SnapLayout::screenIndex({5000, 5000, 10, 10}, screens), std::nullopt);
    EXPECT_EQ(SnapLayout::screenIndex({0, 0, 10, 10}, {}), std::nullopt);
}

TEST(SnapLayoutTest, CycleDisplayInReadingOrder)
{
    const QList<QRectF> two = {QRectF(0, 0, 1440, 900), QRectF(-1920, 0, 1920, 1080)};
    EXPECT_EQ(SnapLayout::cycleDisplay(0, two, true), 1);
    EXPECT_EQ(SnapLayout::cycleDisplay(1, two, true), 0);
    EXPECT_EQ(SnapLayout::cycleDisplay(0, two, false), 1);
    // Same minX: the upper display first.
    const QList<QRectF> stacked = {QRectF(0, 0, 1440, 900), QRectF(0, 900, 1440, 900),
                                   QRectF(1440, 0, 100, 100)};
    EXPECT_EQ(SnapLayout::cycleDisplay(1, stacked, true), 0);
    EXPECT_EQ(SnapLayout::cycleDisplay(2, stacked, true), 1);
    EXPECT_EQ(SnapLayout::cycleDisplay(0, {QRectF(0, 0, 10, 10)}, true), std::nullopt);
    EXPECT_EQ(SnapLayout::cycleDisplay(5, two, true), std::nullopt);
}

TEST(SnapLayoutTest, NeighborInADirection)
{
    const QRectF laptop(0, 0, 1440, 900);
    // A display to the right starting 1 point short of the edge still counts.
    EXPECT_EQ(SnapLayout::neighbor(0, {laptop, QRectF(1439, 0, 1920, 1080)}, Direction::right), 1);
    EXPECT_EQ(SnapLayout::neighbor(0, {laptop, QRectF(1439, 0, 1920, 1080)}, Direction::up), std::nullopt);
    // Two displays above: the overlapping one even though the other's centre is nearer.
    const QList<QRectF> above = {laptop, QRectF(1500, 900, 400, 300), QRectF(-1000, 900, 1100, 900)};
    EXPECT_EQ(SnapLayout::neighbor(0, above, Direction::up), 2);
    // None overlapping: the nearest.
    EXPECT_EQ(SnapLayout::neighbor(0, {laptop, QRectF(1500, 900, 400, 300), QRectF(3000, 900, 400, 300)},
                                   Direction::up),
              1);
    EXPECT_EQ(SnapLayout::neighbor(1, {laptop, QRectF(0, 900, 1440, 900)}, Direction::down), 0);
    EXPECT_EQ(SnapLayout::neighbor(0, {laptop, QRectF(-1440, 0, 1440, 900)}, Direction::left), 1);
    EXPECT_EQ(SnapLayout::neighbor(3, {laptop}, Direction::left), std::nullopt);
}

TEST(SnapLayoutTest, FlipIsItsOwnInverse)
{
    const QRectF r(10, 20, 300, 200);
    EXPECT_EQ(SnapLayout::flip(r, 900), QRectF(10, 680, 300, 200));
    EXPECT_EQ(SnapLayout::flip(SnapLayout::flip(r, 900), 900), r);
    EXPECT_TRUE(SnapLayout::nearlyEqual(r, r.translated(3, -3), 3));
    EXPECT_FALSE(SnapLayout::nearlyEqual(r, r.adjusted(0, 0, 4, 0), 3));
}

TEST(SnapLayoutTest, DragZones)
{
    const QRectF s(0, 0, 1440, 900);
    struct Case
    {
        QPointF p;
        std::optional<SnapAction> zone;
    };
    const Case cases[] = {
        {{6, 400}, SnapAction::leftHalf},
        {{7, 400}, std::nullopt}, // left band 6 deep
        {{1433, 400}, SnapAction::rightHalf},
        {{1432, 400}, std::nullopt}, // right band 7 deep
        {{700, 893}, SnapAction::maximize},
        {{700, 892}, std::nullopt}, // top band 7 deep
        {{0, 840}, SnapAction::topLeft},
        {{0, 839}, SnapAction::leftHalf}, // 60 from the top
        {{0, 60}, SnapAction::bottomLeft},
        {{1439, 60}, SnapAction::bottomRight},
        {{1439, 899}, SnapAction::topRight},
        {{60, 899}, SnapAction::topLeft},
        {{1380, 899}, SnapAction::topRight},
        {{700, 0}, std::nullopt}, // bottom edge between corners
        {{60, 6}, SnapAction::bottomLeft},
        {{1380, 6}, SnapAction::bottomRight},
        {{61, 6}, std::nullopt},
        {{-1, 400}, SnapAction::leftHalf}, // 1 point outside
        {{-2, 400}, std::nullopt},
        {{1441, 400}, std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SnapLayout::zone(c.p, s), c.zone) << c.p.x() << "," << c.p.y();
}

TEST(SnapLayoutTest, CycleAdvancesOnlyOnAnUnmovedWindow)
{
    SnapCycle cycle;
    const QRectF f(0, 0, 720, 875);
    EXPECT_EQ(cycle.next(SnapAction::leftHalf, f), 0); // no last frame yet
    cycle.lastFrame = f;
    EXPECT_EQ(cycle.next(SnapAction::leftHalf, f.translated(3, 0)), 1);
    EXPECT_EQ(cycle.next(SnapAction::leftHalf, f), 2);
    EXPECT_EQ(cycle.next(SnapAction::leftHalf, f), 0);
    EXPECT_EQ(cycle.next(SnapAction::leftHalf, f.translated(0, 4)), 0); // moved by 4: back to the half
    EXPECT_EQ(cycle.next(SnapAction::leftHalf, f), 1);
    EXPECT_EQ(cycle.next(SnapAction::rightHalf, f), 0); // another action starts over
    EXPECT_EQ(cycle.lastAction, SnapAction::rightHalf);
    EXPECT_EQ(cycle.next(SnapAction::maximize, f), 0);
    EXPECT_EQ(cycle.next(SnapAction::maximize, f), 0); // one rectangle: always 0
    EXPECT_EQ(SnapCycle(), SnapCycle());
}

} // namespace
