#include "../support/TempHome.h"

#include "platform/Dispatch.h"
#include "platform/sim/SimDesktop.h"
#include "switcher/AltTabPanel.h"
#include "switcher/AltTabPreviews.h"
#include "switcher/AltTabSession.h"

#include <gtest/gtest.h>

namespace {

// Keeps what the panel did to its window.
class SpPanelRecordingSurface final : public AltTabPanelSurface
{
public:
    void setContent(std::shared_ptr<AltTabSession> s, std::shared_ptr<AltTabMotionState> m, const QSizeF &size) override
    {
        session = std::move(s);
        motion = std::move(m);
        panelSize = size;
    }
    void setFrame(const QRectF &f) override { frame = f; }
    void orderFrontRegardless() override { visible = true; }
    void orderOut() override { visible = false; }
    bool isVisible() const override { return visible; }
    std::optional<quint32> windowNumber() const override { return 77; }

    std::shared_ptr<AltTabSession> session;
    std::shared_ptr<AltTabMotionState> motion;
    QSizeF panelSize;
    QRectF frame;
    bool visible = false;
};

AltTabEntry spEntry(quint32 id, qint32 pid, const QString &title = QStringLiteral("Pencere"))
{
    AltTabWindow w;
    w.id = id;
    w.pid = pid;
    w.appName = QStringLiteral("Editor");
    w.bundleID = QStringLiteral("com.example.editor");
    w.title = title;
    return AltTabEntry(w);
}

QList<AltTabEntry> spEntries(int count)
{
    QList<AltTabEntry> list;
    for (int i = 0; i < count; ++i)
        list.append(spEntry(quint32(i + 1), 500));
    return list;
}

} // namespace

class AltTabSessionPanelTest : public TempHomeTest
{
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        Dispatch::setMain(&clock);
        sim.addScreen(QRectF(0, 0, 1440, 900), QRectF(0, 0, 1440, 875), 1.0);
        sim.addScreen(QRectF(1440, 0, 1920, 1080), QRectF(1440, 0, 1920, 1050), 2.0);
        sim.setMouseLocation(QPointF(700, 400));
        SimDesktop::App app;
        app.pid = 500;
        app.name = QStringLiteral("Editor");
        app.bundleID = QStringLiteral("com.example.editor");
        app.icon = QImage(16, 16, QImage::Format_ARGB32);
        app.icon.fill(Qt::red);
        sim.addApp(app);
        for (quint32 id : {1u, 2u, 3u}) {
            SimDesktop::Window w;
            w.number = id;
            w.pid = 500;
            w.frame = QRectF(0, 0, 1600, 1000);
            sim.addWindow(w);
        }
    }
    void TearDown() override
    {
        Dispatch::setMain(nullptr);
        TempHomeTest::TearDown();
    }
    std::shared_ptr<AltTabSession> session(int count = 3, AltTabOptions options = {}, int selected = 1)
    {
        return std::make_shared<AltTabSession>(spEntries(count), options, selected, sim, previews);
    }
    SpPanelRecordingSurface *surface() const { return static_cast<SpPanelRecordingSurface *>(panel.surface()); }

    Dispatch::ManualScheduler clock;
    SimDesktop sim;
    AltTabPreviews previews{sim};
    AltTabPanel panel{sim, [] { return std::make_unique<SpPanelRecordingSurface>(); }};
};

TEST_F(AltTabSessionPanelTest, ThumbnailsCarryOverAndArriveLater)
{
    auto first = session();
    int published = 0;
    QObject::connect(first.get(), &AltTabSession::thumbnailsChanged, first.get(), [&published] { ++published; });
    first->requestThumbnail(first->entries()[0].window);
    clock.runPending();
    clock.runPending();
    EXPECT_EQ(published, 1);
    EXPECT_EQ(first->thumbnail(1).size(), QSize(208, 130)); // main screen at scale 1
    previews.reset();

    // A second opening starts with it.
    auto second = session();
    EXPECT_FALSE(second->thumbnail(1).isNull());
    EXPECT_TRUE(second->thumbnail(2).isNull());

    // A capture that finishes after its session is gone still fills the cache.
    sim.setManualCaptureCompletion(true);
    second->requestThumbnail(second->entries()[1].window);
    sim.completeContentRequest();
    clock.runPending();
    second.reset();
    sim.completeCapture();
    clock.runPending();
    EXPECT_FALSE(previews.cached(2).isNull());
}

TEST_F(AltTabSessionPanelTest, IconsOnlyAndDemoThumbnailsRequestNothing)
{
    AltTabOptions iconsOnly;
    iconsOnly.iconsOnly = true;
    auto icons = session(3, iconsOnly);
    icons->requestThumbnail(icons->entries()[0].window);
    auto demo = session();
    QImage picture(40, 30, QImage::Format_ARGB32);
    picture.fill(Qt::green);
    demo->demoThumbnails.insert(1, picture);
    demo->requestThumbnail(demo->entries()[0].window);
    EXPECT_EQ(sim.contentRequestCount(), 0);
    EXPECT_EQ(demo->thumbnail(1), picture);
}

TEST_F(AltTabSessionPanelTest, IconsResolvedOncePerApplication)
{
    auto s = session();
    const QImage first = s->icon(s->entries()[0].window);
    EXPECT_EQ(first.pixelColor(0, 0), QColor(Qt::red));
    sim.app(500)->icon.fill(Qt::blue);
    EXPECT_EQ(s->icon(s->entries()[2].window), first);
    EXPECT_EQ(s->icons.size(), 1);

    AltTabEntry stranger = spEntry(9, 9999);
    stranger.window.bundleID = QStringLiteral("com.made.up");
    EXPECT_EQ(s->icon(stranger.window), sim.genericApplicationIcon());
}

TEST_F(AltTabSessionPanelTest, HoverNeedsAMovedPointer)
{
    auto s = session();
    int changes = 0;
    QObject::connect(s.get(), &AltTabSession::selectedChanged, s.get(), [&changes] { ++changes; });
    s->hover(2);
    sim.setMouseLocation(QPointF(701, 401)); // 2 points away in all
    s->hover(2);
    EXPECT_EQ(s->selected(), 1);
    sim.setMouseLocation(QPointF(702, 401));
    s->hover(2);
    EXPECT_EQ(s->selected(), 2);
    s->hover(2);
    EXPECT_EQ(changes, 1);
}

TEST_F(AltTabSessionPanelTest, PanelSizeAndColumns)
{
    const ScreenInfo wide{QRectF(0, 0, 1440, 900), QRectF(0, 0, 1440, 875), 2};
    auto one = session(1);
    EXPECT_EQ(AltTabPanel::panelSize(*one, wide), QSizeF(460, 36 + 176 + 38));
    EXPECT_EQ(one->columns, 1);

    auto fifty = session(50);
    const QSizeF size = AltTabPanel::panelSize(*fifty, wide);
    EXPECT_EQ(fifty->columns, 5);
    EXPECT_DOUBLE_EQ(size.width(), 1196);
    EXPECT_DOUBLE_EQ(size.height(), 0.8 * 875);
}

TEST_F(AltTabSessionPanelTest, ShowsCentredOnTheScreenUnderThePointer)
{
    sim.setMouseLocation(QPointF(2000, 500));
    panel.show(session(3));
    const QSizeF size = surface()->panelSize;
    EXPECT_EQ(size, QSizeF(36 + 3 * 224 + 20, 36 + 176 + 38));
    const QRectF v(1440, 0, 1920, 1050);
    EXPECT_EQ(surface()->frame, QRectF(std::round(v.center().x() - size.width() / 2 - 28),
                                       std::round(v.center().y() - size.height() / 2 + 0.04 * 1050 - 28),
                                       size.width() + 56, size.height() + 56));
    EXPECT_TRUE(surface()->visible);
    EXPECT_EQ(panel.windowNumber(), 77u);

    // The right edge of the first screen is not inside it; the second starts there.
    sim.setMouseLocation(QPointF(1440, 500));
    EXPECT_EQ(panel.screenUnderPointer()->frame, QRectF(1440, 0, 1920, 1080));
    // Off every screen: the main screen.
    sim.setMouseLocation(QPointF(-100, -100));
    sim.setMainScreen(1);
    EXPECT_EQ(panel.screenUnderPointer()->frame, QRectF(1440, 0, 1920, 1080));
}

TEST_F(AltTabSessionPanelTest, CloseMotionAndShowsThatInterruptIt)
{
    panel.hide(true); // never shown: nothing to animate
    EXPECT_FALSE(panel.hidePending());

    panel.show(session());
    panel.hide(true);
    EXPECT_EQ(surface()->motion->phase(), AltTabMotionState::Phase::closingCommit);
    clock.advance(0.1);
    panel.show(session()); // within the commit's 0.14 s
    clock.advance(1);
    EXPECT_TRUE(surface()->visible);
    EXPECT_EQ(surface()->motion->phase(), AltTabMotionState::Phase::opening);

    panel.hide(false);
    panel.hide(false);
    clock.advance(0.05);
    panel.show(session());
    clock.advance(1);
    EXPECT_TRUE(surface()->visible);

    // Hidden before the view appeared: it closes from the opening values.
    panel.show(session());
    const auto motion = surface()->motion;
    panel.hide(false);
    EXPECT_EQ(motion->phase(), AltTabMotionState::Phase::closingCancel);
    clock.advance(0.09);
    EXPECT_TRUE(surface()->visible);
    clock.advance(0.02);
    EXPECT_FALSE(surface()->visible);
    EXPECT_FALSE(surface()->session);
    EXPECT_FALSE(panel.motion());
}
