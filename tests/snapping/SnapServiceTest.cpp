#include "snapping/SnapPrefs.h"
#include "snapping/SnapService.h"

#include "../support/TempHome.h"
#include "platform/Defaults.h"
#include "platform/Dispatch.h"
#include "platform/sim/SimDesktop.h"
#include "platform/sim/SimDrag.h"
#include "platform/sim/SimEventTaps.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

constexpr qint32 kSnapOwnPid = 42;
constexpr qint32 kSnapEditorPid = 500;

} // namespace

// One 1440 × 900 display (menu bar 25 points) and an editor with one window whose screen frame
// is (100, 200, 800, 600).
class SnapServiceTest : public TempHomeTest
{
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        Dispatch::setMain(&clock);
        sim.setOwnPid(kSnapOwnPid);
        taps.setOwnPid(kSnapOwnPid);
        sim.addScreen(QRectF(0, 0, 1440, 900), QRectF(0, 0, 1440, 875));
        SimDesktop::App own;
        own.pid = kSnapOwnPid;
        own.name = QStringLiteral("Tessaran");
        sim.addApp(own);
        SimDesktop::App editor;
        editor.pid = kSnapEditorPid;
        editor.name = QStringLiteral("Editor");
        sim.addApp(editor);
        SimDesktop::Window w;
        w.number = 11;
        w.pid = kSnapEditorPid;
        w.frame = QRectF(100, 100, 800, 600);
        window = sim.addWindow(w);
        sim.focusWindow(window);
        sim.setFrontmost(kSnapEditorPid);
        defaults = std::make_unique<Defaults>(QStringLiteral("test.snap"));
    }
    void TearDown() override
    {
        service.reset();
        Dispatch::setMain(nullptr);
        TempHomeTest::TearDown();
    }

    SnapService::Environment plainEnvironment()
    {
        SnapService::Environment env;
        env.isTrusted = [] { return true; };
        env.prompt = [] {};
        return env;
    }
    SnapService &make()
    {
        SnapService::Environment env;
        env.isTrusted = [this] { return trusted; };
        env.prompt = [this] { ++prompts; };
        service = std::make_unique<SnapService>(sim, taps, *defaults, env);
        return *service;
    }

    // The window's frame in screen coordinates.
    QRectF frameOf(quint64 handle)
    {
        const QRectF f = sim.window(handle)->frame;
        return QRectF(f.x(), 900 - f.y() - f.height(), f.width(), f.height());
    }
    void moveByHand(quint64 handle, const QRectF &screenFrame)
    {
        sim.window(handle)->frame = QRectF(screenFrame.x(), 900 - screenFrame.y() - screenFrame.height(),
                                           screenFrame.width(), screenFrame.height());
    }

    Dispatch::ManualScheduler clock;
    SimDesktop sim;
    SimEventTaps taps;
    std::unique_ptr<Defaults> defaults;
    std::unique_ptr<SnapService> service;
    quint64 window = 0;
    bool trusted = true;
    int prompts = 0;
};

TEST_F(SnapServiceTest, RepeatedHalvesCycleAndRestoreReturnsTheFirstFrame)
{
    SnapService &snap = make();
    const QRectF before = frameOf(window);
    const QRectF expected[] = {{0, 0, 720, 875}, {0, 0, 960, 875}, {0, 0, 480, 875}, {0, 0, 720, 875}};
    for (const QRectF &step : expected) {
        snap.perform(SnapAction::leftHalf);
        EXPECT_EQ(frameOf(window), step);
    }
    EXPECT_EQ(snap.previous().size(), 1);
    snap.perform(SnapAction::restore);
    EXPECT_EQ(frameOf(window), before);
    EXPECT_TRUE(snap.previous().isEmpty());
    EXPECT_EQ(snap.lastMessage(), std::nullopt);
    snap.perform(SnapAction::restore);
    EXPECT_EQ(snap.lastMessage(), QStringLiteral("Geri dönülecek önceki boyut yok"));
    EXPECT_EQ(frameOf(window), before);
}

TEST_F(SnapServiceTest, AHandMoveBetweenSnapsBecomesTheRestoreFrame)
{
    SnapService &snap = make();
    snap.perform(SnapAction::leftHalf);
    const QRectF byHand(300, 100, 720, 700);
    moveByHand(window, byHand);
    snap.perform(SnapAction::leftHalf);
    EXPECT_EQ(frameOf(window), QRectF(0, 0, 720, 875)); // the half again, not two thirds
    snap.perform(SnapAction::restore);
    EXPECT_EQ(frameOf(window), byHand);
}

TEST_F(SnapServiceTest, CenterKeepsTheSizeAndTheNextHalfStartsOver)
{
    SnapService &snap = make();
    snap.perform(SnapAction::leftHalf);
    snap.perform(SnapAction::center);
    EXPECT_EQ(frameOf(window), QRectF(360, 0, 720, 875));
    EXPECT_EQ(snap.cycle().lastAction, std::nullopt);
    snap.perform(SnapAction::leftHalf);
    EXPECT_EQ(frameOf(window), QRectF(0, 0, 720, 875));
    moveByHand(window, QRectF(0, 0, 2000, 1000));
    snap.perform(SnapAction::center);
    EXPECT_EQ(frameOf(window), QRectF(0, 0, 1440, 875));
}

TEST_F(SnapServiceTest, DisplayActionsReportMissingDisplaysAndSuccessClearsTheMessage)
{
    SnapService &snap = make();
    snap.perform(SnapAction::nextDisplay);
    EXPECT_EQ(snap.lastMessage(), QStringLiteral("Tek ekran bağlı"));
    sim.addScreen(QRectF(1440, 0, 2880, 1800));
    snap.perform(SnapAction::displayUp);
    EXPECT_EQ(snap.lastMessage(), QStringLiteral("O yönde ekran yok"));
    // A restore that works leaves the message; any other success clears it.
    snap.perform(SnapAction::leftHalf);
    EXPECT_EQ(snap.lastMessage(), std::nullopt);
    snap.perform(SnapAction::displayUp);
    snap.perform(SnapAction::restore);
    EXPECT_EQ(snap.lastMessage(), QStringLiteral("O yönde ekran yok"));
}

TEST_F(SnapServiceTest, AHalfCarriedToADisplayTwiceAsWide)
{
    sim.addScreen(QRectF(1440, 0, 2880, 1800));
    SnapService &snap = make();
    moveByHand(window, QRectF(0, 0, 720, 875));
    snap.perform(SnapAction::nextDisplay);
    EXPECT_EQ(frameOf(window), QRectF(1440, 0, 1440, 1800));
    EXPECT_EQ(snap.cycle().lastAction, std::nullopt);
    snap.perform(SnapAction::displayLeft);
    EXPECT_EQ(frameOf(window), QRectF(0, 0, 720, 875));
    snap.perform(SnapAction::restore);
    EXPECT_EQ(frameOf(window), QRectF(0, 0, 720, 875)); // the frame from before the first move
}

TEST_F(SnapServiceTest, WithThisProgramInFrontTheLastOtherApplicationIsUsed)
{
    SnapService &snap = make();
    snap.setRunning(true);
    sim.activateApp(kSnapEditorPid);
    sim.activateApp(kSnapOwnPid);
    EXPECT_EQ(snap.lastExternalPID(), kSnapEditorPid);
    snap.perform(SnapAction::rightHalf);
    EXPECT_EQ(frameOf(window), QRectF(720, 0, 720, 875));

    // Nothing seen since the start: nothing moves, no message.
    SnapService other(sim, taps, *defaults, plainEnvironment());
    other.perform(SnapAction::leftHalf);
    EXPECT_EQ(frameOf(window), QRectF(720, 0, 720, 875));
    EXPECT_EQ(other.lastMessage(), std::nullopt);
}

TEST_F(SnapServiceTest, AClampingWindowIsComparedWhereItReallyWent)
{
    sim.window(window)->maximumSize = QSizeF(600, 2000);
    SnapService &snap = make();
    snap.perform(SnapAction::leftHalf);
    EXPECT_EQ(frameOf(window), QRectF(0, 0, 600, 875));
    EXPECT_EQ(snap.cycle().lastFrame, QRectF(0, 0, 600, 875));
    snap.perform(SnapAction::leftHalf);
    EXPECT_EQ(snap.cycle().index, 1);
    // A window that refuses to move still counts as snapped where it stayed.
    sim.window(window)->fixedPosition = true;
    snap.perform(SnapAction::rightHalf);
    EXPECT_EQ(frameOf(window).x(), 0);
    EXPECT_EQ(snap.cycle().lastFrame->x(), 0);
}

TEST_F(SnapServiceTest, StoppingTheModuleForgetsSavedFrames)
{
    SnapService &snap = make();
    snap.setRunning(true);
    snap.perform(SnapAction::leftHalf);
    snap.setRunning(false);
    snap.setRunning(true);
    EXPECT_TRUE(snap.previous().isEmpty());
    EXPECT_EQ(snap.cycle(), SnapCycle());
    snap.perform(SnapAction::restore);
    EXPECT_EQ(snap.lastMessage(), QStringLiteral("Geri dönülecek önceki boyut yok"));
}

TEST_F(SnapServiceTest, WithoutTrustOnlyThePromptAppears)
{
    trusted = false;
    SnapService &snap = make();
    const QRectF before = frameOf(window);
    snap.perform(SnapAction::maximize);
    EXPECT_EQ(prompts, 1);
    EXPECT_EQ(frameOf(window), before);
    EXPECT_EQ(snap.lastMessage(), std::nullopt);
    snap.setRunning(true);
    EXPECT_FALSE(snap.hasDragMonitor());
}

TEST_F(SnapServiceTest, NothingHappensWithoutAReadableWindow)
{
    SnapService &snap = make();
    sim.window(window)->accessibilityOverrides.insert(QStringLiteral("AXSize"), QVariant());
    snap.perform(SnapAction::maximize);
    EXPECT_TRUE(snap.previous().isEmpty());
    sim.window(window)->accessibilityOverrides.clear();
    sim.setFrontmost(std::nullopt);
    snap.perform(SnapAction::maximize);
    EXPECT_TRUE(snap.previous().isEmpty());
    EXPECT_EQ(snap.lastMessage(), std::nullopt);
}

TEST_F(SnapServiceTest, DragToEdgeSwitchIsStoredAndReadBack)
{
    defaults->setValue(SnapPrefs::dragToEdge.name(), QStringLiteral("no"));
    EXPECT_TRUE(make().dragToEdge()); // not a Boolean: on
    service->setDragToEdge(false);
    EXPECT_EQ(defaults->value(SnapPrefs::dragToEdge.name()), QVariant(false));
    EXPECT_FALSE(make().dragToEdge());
}

// --- drags ---

class SnapDragTest : public SnapServiceTest
{
protected:
    SnapService &start()
    {
        SnapService &snap = make();
        snap.setRunning(true);
        EXPECT_TRUE(snap.hasDragMonitor());
        return snap;
    }
    // Grabs the title bar of the window.
    SimDrag grab() { return SimDrag(sim, taps, window, QPointF(500, 790)); }
    std::optional<QRectF> shown()
    {
        SnapPreviewSurface *surface = service->preview().surface();
        if (!surface || !surface->isVisible())
            return std::nullopt;
        return surface->frame();
    }
};

TEST_F(SnapDragTest, LeftEdgeThenNearTheTopGivesTheQuarterOnRelease)
{
    SnapService &snap = start();
    const QRectF before = frameOf(window);
    SimDrag drag = grab();
    drag.moveTo(QPointF(500, 790)); // the button is down before the window moves
    drag.moveTo(QPointF(3, 800), 8);
    EXPECT_EQ(shown(), QRectF(6, 6, 708, 863)); // the left half, inset by 6
    drag.moveTo(QPointF(3, 850), 1);
    EXPECT_EQ(snap.drag()->zone, SnapAction::topLeft);
    EXPECT_EQ(shown(), QRectF(6, 444, 708, 425));
    drag.release();
    EXPECT_FALSE(snap.drag());
    EXPECT_EQ(shown(), std::nullopt);
    clock.runPending(); // the move comes after the event
    EXPECT_EQ(frameOf(window), QRectF(0, 438, 720, 437));
    EXPECT_EQ(snap.cycle().lastAction, SnapAction::topLeft);
    snap.perform(SnapAction::restore);
    EXPECT_EQ(frameOf(window), before);
}

TEST_F(SnapDragTest, ADragToTheLeftEdgeThenTheShortcutGivesTwoThirds)
{
    SnapService &snap = start();
    SimDrag drag = grab();
    drag.moveTo(QPointF(2, 400), 8);
    drag.release();
    clock.runPending();
    EXPECT_EQ(frameOf(window), QRectF(0, 0, 720, 875));
    snap.perform(SnapAction::leftHalf);
    EXPECT_EQ(frameOf(window), QRectF(0, 0, 960, 875));
}

TEST_F(SnapDragTest, AResizeNeverPreviews)
{
    SnapService &snap = start();
    const QRectF before = frameOf(window);
    SimDrag drag = grab();
    drag.resizeBy(QSizeF(5, 0));
    drag.moveTo(QPointF(3, 400), 8);
    EXPECT_FALSE(snap.drag()->window);
    EXPECT_EQ(shown(), std::nullopt);
    drag.release();
    clock.runPending();
    EXPECT_EQ(frameOf(window).topLeft(), before.topLeft());
    EXPECT_TRUE(snap.previous().isEmpty());
}

TEST_F(SnapDragTest, LeavingTheZoneOrTheBottomEdgeLeavesTheWindowWhereDropped)
{
    SnapService &snap = start();
    SimDrag drag = grab();
    drag.moveTo(QPointF(3, 400), 8);
    ASSERT_TRUE(shown());
    drag.moveTo(QPointF(600, 3), 4); // bottom edge between the corners
    EXPECT_EQ(shown(), std::nullopt);
    EXPECT_EQ(snap.drag()->zone, std::nullopt);
    const QRectF dropped = frameOf(window);
    drag.release();
    clock.runPending();
    EXPECT_EQ(frameOf(window), dropped);
    EXPECT_TRUE(snap.previous().isEmpty());
}

TEST_F(SnapDragTest, SwitchingDragToEdgeOffMidDragHidesThePreview)
{
    SnapService &snap = start();
    SimDrag drag = grab();
    drag.moveTo(QPointF(3, 400), 8);
    ASSERT_TRUE(shown());
    snap.setDragToEdge(false);
    EXPECT_FALSE(snap.hasDragMonitor());
    EXPECT_FALSE(snap.drag());
    EXPECT_EQ(shown(), std::nullopt);
    EXPECT_EQ(taps.liveMonitors(), 0);
    drag.release();
    clock.runPending();
    EXPECT_TRUE(snap.previous().isEmpty());
    snap.setDragToEdge(true);
    EXPECT_TRUE(snap.hasDragMonitor());
    snap.setRunning(false);
    EXPECT_FALSE(snap.hasDragMonitor());
}

TEST_F(SnapDragTest, DragsOfThisProgramsWindowsAreNeverSeen)
{
    SnapService &snap = start();
    SimDesktop::Window own;
    own.pid = kSnapOwnPid;
    own.frame = QRectF(100, 100, 800, 600);
    const quint64 ownWindow = sim.openWindow(own);
    SimDrag drag(sim, taps, ownWindow, QPointF(500, 790));
    drag.moveTo(QPointF(3, 400), 8);
    EXPECT_FALSE(snap.drag());
    EXPECT_EQ(shown(), std::nullopt);
}

// A session whose pointer events come from every window, this program's own too (an X11 session
// hears the whole pointer): a drag of this program's window is still never snapped.
TEST_F(SnapDragTest, DragsOfThisProgramsWindowsAreNeverSnappedWhenTheSessionReportsThem)
{
    taps.setOwnPid(-1); // the monitor hears this program's drags as well
    SnapService &snap = start();
    SimDesktop::Window own;
    own.pid = kSnapOwnPid;
    own.frame = QRectF(100, 100, 800, 600);
    const quint64 ownWindow = sim.openWindow(own);
    const QRectF before = frameOf(ownWindow);
    SimDrag drag(sim, taps, ownWindow, QPointF(500, 790));
    drag.moveTo(QPointF(3, 400), 8);
    EXPECT_EQ(shown(), std::nullopt);
    drag.release();
    clock.runPending();
    EXPECT_EQ(frameOf(ownWindow).size(), before.size());
    EXPECT_TRUE(snap.previous().isEmpty());
}

TEST_F(SnapDragTest, PreviewDemoShowsTheLeftHalfOfTheMainScreen)
{
    SnapService &snap = make();
    snap.showPreviewDemo();
    EXPECT_EQ(shown(), QRectF(6, 6, 708, 863));
    sim.clearScreens();
    SnapService none(sim, taps, *defaults, plainEnvironment());
    none.showPreviewDemo();
    EXPECT_EQ(none.preview().surface(), nullptr);
}

TEST(SnapPreviewTest, GrowsInUnlessMotionIsReduced)
{
    const QRectF final = SnapPreview::finalFrame(QRectF(0, 0, 712, 875));
    EXPECT_EQ(final, QRectF(6, 6, 700, 863));
    EXPECT_EQ(SnapPreview::startFrame(final, true), final);
    EXPECT_EQ(SnapPreview::startFrame(final, false), QRectF(34, 40.52, 644, 793.96));
    EXPECT_DOUBLE_EQ(SnapPreview::showSeconds(true), 0.08);
    EXPECT_DOUBLE_EQ(SnapPreview::showSeconds(false), 0.16);
}
