#include "switcher/AltTabDebug.h"

#include "../support/ScopedLaunchArgs.h"
#include "../support/TempHome.h"
#include "platform/Dispatch.h"
#include "platform/sim/SimDesktop.h"
#include "switcher/AltTabMock.h"
#include "switcher/AltTabPanel.h"
#include "switcher/AltTabPreviews.h"
#include "switcher/AltTabSession.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

QStringList dbgArgs(std::initializer_list<const char *> tail)
{
    QStringList list{QStringLiteral("Tessaran")};
    for (const char *a : tail)
        list.append(QString::fromUtf8(a));
    return list;
}

} // namespace

class AltTabDebugTest : public TempHomeTest
{
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        Dispatch::setMain(&clock);
        sim.addScreen(QRectF(0, 0, 1440, 900));
    }
    void TearDown() override
    {
        Dispatch::setMain(nullptr);
        TempHomeTest::TearDown();
    }

    Dispatch::ManualScheduler clock;
    SimDesktop sim;
    AltTabPreviews previews{sim};
    AltTabPanel panel{sim};
    QByteArray errors;
    AltTabDebug::Context context{sim, panel, previews, [this](const QByteArray &bytes) { errors += bytes; },
                                 [] { return true; }};
};

TEST_F(AltTabDebugTest, FlagsReadAsTheyShould)
{
    const AltTabOptions base;
    EXPECT_TRUE(AltTabDebug::demoOptions(base, dbgArgs({"--alttab-demo", "--alttab-icons"})).iconsOnly);
    EXPECT_EQ(AltTabDebug::demoOptions(base, dbgArgs({"--alttab-size", "large"})).previewSize, AltTabPreviewSize::large);
    AltTabOptions small;
    small.previewSize = AltTabPreviewSize::small;
    EXPECT_EQ(AltTabDebug::demoOptions(small, dbgArgs({"--alttab-size", "huge"})), small);
    EXPECT_EQ(AltTabDebug::demoOptions(small, dbgArgs({"--alttab-size"})), small);

    const struct
    {
        QStringList arguments;
        int number;
    } selections[] = {{dbgArgs({}), 1},
                      {dbgArgs({"--alttab-demo-select"}), 1},
                      {dbgArgs({"--alttab-demo-select", "50"}), 50},
                      {dbgArgs({"--alttab-demo-select", "+3"}), 3},
                      {dbgArgs({"--alttab-demo-select", "-2"}), -2},
                      {dbgArgs({"--alttab-demo-select", "3.5"}), 1},
                      {dbgArgs({"--alttab-demo-select", " 4"}), 1},
                      {dbgArgs({"--alttab-demo-select", "abc"}), 1}};
    for (const auto &c : selections)
        EXPECT_EQ(AltTabDebug::selectionNumber(c.arguments), c.number) << c.arguments.join(u' ').toStdString();
}

TEST_F(AltTabDebugTest, SampleWindowsStepAndClose)
{
    const auto session = AltTabDebug::run(QStringLiteral("fake"), AltTabOptions(), 1,
                                          dbgArgs({"--alttab-demo", "--alttab-demo-next", "1", "--alttab-demo-close", "2"}),
                                          context);
    ASSERT_TRUE(session);
    EXPECT_EQ(session->entries().size(), 9);
    EXPECT_EQ(session->selected(), 1);
    EXPECT_EQ(session->demoThumbnails.size(), 9);
    EXPECT_EQ(errors, QByteArray("alttab-demo pencere: -1 (9 pencere)\n"));
    EXPECT_EQ(panel.session(), session);

    session->onClick(4); // a click only selects
    EXPECT_EQ(session->selected(), 4);
    EXPECT_TRUE(panel.session());

    errors.clear();
    clock.advance(0.99);
    EXPECT_TRUE(errors.isEmpty());
    clock.advance(0.02);
    EXPECT_EQ(errors, QByteArray("alttab-demo: ilerlet\n"));
    EXPECT_EQ(session->selected(), 5);
    clock.advance(1.0);
    EXPECT_FALSE(panel.session());
    EXPECT_EQ(panel.motion()->phase(), AltTabMotionState::Phase::closingCommit);
    EXPECT_EQ(sim.contentRequestCount(), 0); // drawn pictures, no captures
}

TEST_F(AltTabDebugTest, SelectionIsLoweredAndBadDelaysIgnored)
{
    const auto session = AltTabDebug::run(QStringLiteral("fake"), AltTabOptions(), 50,
                                          dbgArgs({"--alttab-demo-next", "soon", "--alttab-demo-close", " 2"}), context);
    EXPECT_EQ(session->selected(), 8);
    clock.advance(10);
    EXPECT_EQ(session->selected(), 8);
    EXPECT_TRUE(panel.session());
    EXPECT_EQ(AltTabDebug::run(QStringLiteral("fake"), AltTabOptions(), -4, {}, context)->selected(), 0);
}

TEST_F(AltTabDebugTest, RealScenarioWithoutWindows)
{
    EXPECT_FALSE(AltTabDebug::run(QStringLiteral("real"), AltTabOptions(), 1, dbgArgs({"--alttab-demo", "real"}), context));
    EXPECT_EQ(errors, QByteArray("alttab-demo: pencere yok\n"));
    EXPECT_FALSE(panel.session());

    // With windows: the real list in the order a fresh recent-use list gives.
    SimDesktop::App app;
    app.pid = 500;
    app.name = QStringLiteral("Editor");
    sim.addApp(app);
    SimDesktop::Window minimized;
    minimized.number = 10;
    minimized.pid = 500;
    minimized.frame = QRectF(0, 0, 400, 300);
    minimized.minimized = true;
    sim.addWindow(minimized);
    SimDesktop::Window normal = minimized;
    normal.number = 11;
    normal.minimized = false;
    sim.addWindow(normal);
    const auto session = AltTabDebug::run(QStringLiteral("real"), AltTabOptions(), 1, {}, context);
    ASSERT_TRUE(session);
    EXPECT_EQ(session->entries()[0].window.id, 11u);
    EXPECT_FALSE(session->entries()[0].ax.isNull());
    EXPECT_TRUE(session->demoThumbnails.isEmpty());
}

TEST_F(AltTabDebugTest, SampleWindowsAndLaunchHook)
{
    const QList<AltTabWindow> &windows = AltTabMock::windows();
    ASSERT_EQ(windows.size(), 9);
    EXPECT_EQ(windows[6].badge(), QStringLiteral("Küçültülmüş"));
    EXPECT_EQ(windows[8].badge(), QStringLiteral("Gizli"));
    for (const AltTabWindow &w : windows) {
        EXPECT_FALSE(w.isOtherSpace);
        EXPECT_EQ(w.pid, -qint32(w.id));
        EXPECT_EQ(w.display, 0);
    }
    EXPECT_EQ(AltTabMock::thumbnail(AltTabMock::Style::terminal).size(), QSize(640, 400));
    EXPECT_LT(AltTabMock::thumbnail(AltTabMock::Style::terminal).pixelColor(600, 300).lightness(), 60);
    EXPECT_GT(AltTabMock::thumbnail(AltTabMock::Style::document).pixelColor(600, 300).lightness(), 240);

    AltTabDebug::runIfRequested(AltTabOptions(), context); // no flag
    EXPECT_EQ(clock.pendingCount(), 0u);
    const ScopedLaunchArgs launch(dbgArgs({"--alttab-demo"}));
    AltTabDebug::runIfRequested(AltTabOptions(), context);
    EXPECT_EQ(clock.pendingCount(), 1u);
}

// The sample pictures wear this desktop's title bar: no coloured traffic-light dots at its left,
// the minimise, maximise and close buttons in the bar's own ink at its right.
TEST_F(AltTabDebugTest, SamplePicturesWearThisDesktopsTitleBar)
{
    const QList<AltTabMock::Style> styles = AltTabMock::styles().values();
    for (const AltTabMock::Style style : styles) {
        const QImage picture = AltTabMock::thumbnail(style);
        const QColor bar = picture.pixelColor(320, 2);
        int coloured = 0, ink = 0;
        for (int y = 4; y < 40; ++y) {
            for (int x = 4; x < 100; ++x) {
                const QColor c = picture.pixelColor(x, y);
                coloured += c != bar;
            }
            for (int x = 550; x < 632; ++x) {
                const QColor c = picture.pixelColor(x, y);
                ink += c != bar;
                // Grey: no hue of its own.
                EXPECT_LE(std::abs(c.red() - c.blue()), 2) << int(style) << " at " << x << "," << y;
            }
        }
        EXPECT_EQ(coloured, 0) << "style " << int(style) << ": something drawn at the title bar's left end";
        EXPECT_GT(ink, 3 * 20) << "style " << int(style) << ": no buttons at the title bar's right end";
    }
}
