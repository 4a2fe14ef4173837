// The main window covered by another application's window counts as not visible: the task page
// stops sampling while a full-screen window lies over it and starts again once it is uncovered.
// On the X11 run only (a real window manager stacks a real client over our window).
#include "../support/PageAudit.h"
#include "../ui/UiFixture.h"
#include "platform/x11/X11CompositorWatch.h"
#include "shell/ContentView.h"
#include "shell/ModuleServices.h"
#include "taskmanager/TaskManagerTabState.h"
#include "taskmanager/TaskModel.h"

#include <QGuiApplication>
#include <QStandardPaths>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class CoveredWindowTest : public UiTest
{
protected:
    void TearDown() override
    {
        ModuleServices::shared().tasks().setRunning(false);
        ModuleServices::shared().setCompositor(nullptr);
        UiTest::TearDown();
    }
};

TEST_F(CoveredWindowTest, AFullScreenWindowOverTheTaskPageStopsSampling)
{
    TESSARAN_PAGE_PLATFORM();
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "covering is judged on the X11 run";
    // The windowed program's watch, as it hands it to the main window.
    X11CompositorWatch compositor;
    ModuleServices::shared().setCompositor(&compositor);
    AppState &s = makeState();
    TaskModel &tasks = ModuleServices::shared().tasks();
    ModuleServices::shared().taskTab().setTab(TaskManagerTab::processes);
    ContentView view(&s);
    view.resize(1100, 720);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    view.appear();
    s.setSelected(QStringLiteral("taskmgr"));
    ASSERT_TRUE(XSession::waitUntil([&] { return tasks.running(); }));

    XSession::Client cover({QStringLiteral("TessaranCover"), {QStringLiteral("Örtü")}});
    ASSERT_TRUE(cover.waitReady());
    const QString id = QString::number(cover.windows().first());
    auto fullScreen = [&](bool on) {
        XSession::run(QStringLiteral("wmctrl"), {QStringLiteral("-i"), QStringLiteral("-r"), id, QStringLiteral("-b"),
                                                 on ? QStringLiteral("add,fullscreen") : QStringLiteral("remove,fullscreen")});
    };
    // Without a compositing manager the server tells the covering; with one, the stacking does.
    auto coverAndUncover = [&](const char *how) {
        // A small window over a corner leaves the page on the screen.
        XSession::run(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"), id});
        ASSERT_TRUE(XSession::waitUntil([&] { return XSession::stackingFrontToBack().value(0) == id.toUInt(); })) << how;
        EXPECT_TRUE(tasks.running()) << how;
        fullScreen(true);
        EXPECT_TRUE(XSession::waitUntil([&] { return !tasks.running(); })) << how;
        EXPECT_FALSE(view.windowVisible()) << how;
        fullScreen(false);
        EXPECT_TRUE(XSession::waitUntil([&] { return tasks.running(); })) << how;
        // Minimised, the cover uncovers the page too.
        fullScreen(true);
        EXPECT_TRUE(XSession::waitUntil([&] { return !tasks.running(); })) << how;
        XSession::run(QStringLiteral("xdotool"), {QStringLiteral("windowminimize"), QStringLiteral("--sync"), id});
        EXPECT_TRUE(XSession::waitUntil([&] { return tasks.running(); })) << how;
        XSession::run(QStringLiteral("wmctrl"), {QStringLiteral("-i"), QStringLiteral("-a"), id});
        fullScreen(false);
    };
    if (!XSession::acrossACompositor(coverAndUncover))
        GTEST_SKIP() << XSession::noCompositorProgram;
}

} // namespace
