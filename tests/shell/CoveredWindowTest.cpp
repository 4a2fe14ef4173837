// The main window covered by another application's window counts as not visible: the task page
// stops sampling while a full-screen terminal lies over it and starts again once it is uncovered.
// On the X11 run only, in the program as it runs: its desktop connection open and its compositor
// watch handed to the main window, a real terminal stacked over the window by a real window
// manager, with and without a compositing manager. Only the task page asks: on the others, other
// programs' windows coming and going over ours wake the program for nothing.
#include "../support/PageAudit.h"
#include "../support/TempHome.h"
#include "../ui/UiFixture.h"
#include "platform/Compositor.h"
#include "platform/DesktopChoice.h"
#include "shell/ContentView.h"
#include "shell/ModuleServices.h"
#include "taskmanager/TaskManagerTabState.h"
#include "taskmanager/TaskModel.h"
#include "ui/VisibilityReader.h"

#include <QGuiApplication>
#include <QProcess>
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
        if (m_terminal.state() != QProcess::NotRunning) {
            m_terminal.kill();
            m_terminal.waitForFinished();
        }
        UiTest::TearDown();
    }

    QProcess m_terminal;
};

TEST_F(CoveredWindowTest, AFullScreenTerminalOverTheTaskPageStopsSampling)
{
    TESSARAN_PAGE_PLATFORM();
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "covering is judged on the X11 run";
    const QString xterm = TestSupport::hostProgram(QStringLiteral("xterm"));
    if (xterm.isEmpty())
        GTEST_SKIP() << "xterm (its Debian package) is not installed";
    // The desktop and the watch as the windowed program makes them before its first window.
    ASSERT_EQ(DesktopChoice::chooseAtStart().kind, DesktopChoice::Kind::real);
    Compositor *compositor = Compositor::create(qApp);
    ModuleServices::shared().setCompositor(compositor);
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

    m_terminal.start(xterm, {QStringLiteral("-title"), QStringLiteral("ortu-xterm"),
                                               QStringLiteral("-geometry"), QStringLiteral("60x10+0+0")});
    ASSERT_TRUE(m_terminal.waitForStarted());
    quint32 cover = 0;
    ASSERT_TRUE(XSession::waitUntil([&] {
        for (const XSession::WmctrlWindow &w : XSession::wmctrlWindows())
            if (w.title == QStringLiteral("ortu-xterm"))
                cover = w.id;
        return cover != 0;
    }));
    const QString id = QString::number(cover);
    auto fullScreen = [&](bool on) {
        XSession::run(QStringLiteral("wmctrl"), {QStringLiteral("-i"), QStringLiteral("-r"), id, QStringLiteral("-b"),
                                                 on ? QStringLiteral("add,fullscreen") : QStringLiteral("remove,fullscreen")});
    };
    // Without a compositing manager the server tells the covering; with one, the stacking does.
    auto coverAndUncover = [&](const char *how) {
        // A small window over a corner leaves the page on the screen.
        XSession::run(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"), id});
        ASSERT_TRUE(XSession::waitUntil([&] { return XSession::stackingFrontToBack().value(0) == cover; })) << how;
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

TEST_F(CoveredWindowTest, OnlyTheTaskPageFollowsTheCoveringAndItStartsFromTheTruth)
{
    TESSARAN_PAGE_PLATFORM();
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "covering is judged on the X11 run";
    const QString xterm = TestSupport::hostProgram(QStringLiteral("xterm"));
    if (xterm.isEmpty())
        GTEST_SKIP() << "xterm (its Debian package) is not installed";
    ASSERT_EQ(DesktopChoice::chooseAtStart().kind, DesktopChoice::Kind::real);
    Compositor *compositor = Compositor::create(qApp);
    ModuleServices::shared().setCompositor(compositor);
    AppState &s = makeState();
    TaskModel &tasks = ModuleServices::shared().tasks();
    ModuleServices::shared().taskTab().setTab(TaskManagerTab::processes);
    s.setSelected(QStringLiteral("overview"));
    ContentView view(&s);
    view.resize(1100, 720);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    view.appear();
    auto *reader = view.findChild<VisibilityReader *>();
    ASSERT_NE(reader, nullptr);
    EXPECT_FALSE(reader->readsCovering()) << "the overview page samples nothing";

    m_terminal.start(xterm, {QStringLiteral("-title"), QStringLiteral("ortu-xterm"), QStringLiteral("-geometry"),
                             QStringLiteral("60x10+0+0")});
    ASSERT_TRUE(m_terminal.waitForStarted());
    quint32 cover = 0;
    ASSERT_TRUE(XSession::waitUntil([&] {
        for (const XSession::WmctrlWindow &w : XSession::wmctrlWindows())
            if (w.title == QStringLiteral("ortu-xterm"))
                cover = w.id;
        return cover != 0;
    }));
    const QString id = QString::number(cover);
    auto fullScreen = [&](bool on) {
        XSession::run(QStringLiteral("wmctrl"), {QStringLiteral("-i"), QStringLiteral("-r"), id, QStringLiteral("-b"),
                                                 on ? QStringLiteral("add,fullscreen") : QStringLiteral("remove,fullscreen")});
    };
    // Covered while another page was shown: the task page, chosen then, starts from the truth.
    XSession::run(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"), id});
    fullScreen(true);
    ASSERT_TRUE(XSession::waitUntil([&] { return XSession::stackingFrontToBack().value(0) == cover; }));
    QTest::qWait(300);
    s.setSelected(QStringLiteral("taskmgr"));
    EXPECT_TRUE(reader->readsCovering());
    EXPECT_FALSE(tasks.running());
    fullScreen(false);
    EXPECT_TRUE(XSession::waitUntil([&] { return tasks.running(); }));
    // Back on another page, nothing is asked any more.
    s.setSelected(QStringLiteral("overview"));
    EXPECT_FALSE(reader->readsCovering());
    EXPECT_FALSE(tasks.running());
}

} // namespace
