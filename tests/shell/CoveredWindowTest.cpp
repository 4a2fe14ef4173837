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
#include <memory>

namespace {

class CoveredWindowTest : public UiTest
{
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        TESSARAN_PAGE_PLATFORM();
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "covering is judged on the X11 run";
        m_xterm = TestSupport::hostProgram(QStringLiteral("xterm"));
        if (m_xterm.isEmpty())
            GTEST_SKIP() << "xterm (its Debian package) is not installed";
    }

    void TearDown() override
    {
        m_view.reset();
        ModuleServices::shared().tasks().setRunning(false);
        ModuleServices::shared().setCompositor(nullptr);
        if (m_terminal.state() != QProcess::NotRunning) {
            m_terminal.kill();
            m_terminal.waitForFinished();
        }
        UiTest::TearDown();
    }

    // The desktop and the watch as the windowed program makes them before its first window, and
    // the main window's content on `page`, shown.
    bool showOn(const QString &page)
    {
        if (DesktopChoice::chooseAtStart().kind != DesktopChoice::Kind::real)
            return false;
        ModuleServices::shared().setCompositor(Compositor::create(qApp));
        m_state = &makeState();
        ModuleServices::shared().taskTab().setTab(TaskManagerTab::processes);
        m_state->setSelected(page);
        m_view = std::make_unique<ContentView>(m_state);
        m_view->resize(1100, 720);
        m_view->show();
        if (!QTest::qWaitForWindowExposed(m_view.get()))
            return false;
        m_view->appear();
        return true;
    }

    // A real terminal in a corner; its window id, 0 when it did not come.
    quint32 startTerminal()
    {
        m_terminal.start(m_xterm, {QStringLiteral("-title"), QStringLiteral("ortu-xterm"), QStringLiteral("-geometry"),
                                 QStringLiteral("60x10+0+0")});
        if (!m_terminal.waitForStarted())
            return 0;
        XSession::waitUntil([&] {
            for (const XSession::WmctrlWindow &w : XSession::wmctrlWindows())
                if (w.title == QStringLiteral("ortu-xterm"))
                    m_cover = w.id;
            return m_cover != 0;
        });
        return m_cover;
    }

    void fullScreen(bool on) const
    {
        XSession::run(QStringLiteral("wmctrl"),
                      {QStringLiteral("-i"), QStringLiteral("-r"), QString::number(m_cover), QStringLiteral("-b"),
                       on ? QStringLiteral("add,fullscreen") : QStringLiteral("remove,fullscreen")});
    }

    void raiseTerminal() const
    {
        XSession::run(QStringLiteral("xdotool"),
                      {QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(m_cover)});
    }

    QString m_xterm;
    QProcess m_terminal;
    quint32 m_cover = 0;
    AppState *m_state = nullptr;
    std::unique_ptr<ContentView> m_view;
};

TEST_F(CoveredWindowTest, AFullScreenTerminalOverTheTaskPageStopsSampling)
{
    ASSERT_TRUE(showOn(QStringLiteral("taskmgr")));
    TaskModel &tasks = ModuleServices::shared().tasks();
    ASSERT_TRUE(XSession::waitUntil([&] { return tasks.running(); }));
    ASSERT_NE(startTerminal(), 0u);
    // Without a compositing manager the server tells the covering; with one, the stacking does.
    auto coverAndUncover = [&](const char *how) {
        // A small window over a corner leaves the page on the screen.
        raiseTerminal();
        ASSERT_TRUE(XSession::waitUntil([&] { return XSession::stackingFrontToBack().value(0) == m_cover; })) << how;
        EXPECT_TRUE(tasks.running()) << how;
        fullScreen(true);
        EXPECT_TRUE(XSession::waitUntil([&] { return !tasks.running(); })) << how;
        EXPECT_FALSE(m_view->windowVisible()) << how;
        fullScreen(false);
        EXPECT_TRUE(XSession::waitUntil([&] { return tasks.running(); })) << how;
        // Minimised, the cover uncovers the page too.
        fullScreen(true);
        EXPECT_TRUE(XSession::waitUntil([&] { return !tasks.running(); })) << how;
        XSession::run(QStringLiteral("xdotool"),
                      {QStringLiteral("windowminimize"), QStringLiteral("--sync"), QString::number(m_cover)});
        EXPECT_TRUE(XSession::waitUntil([&] { return tasks.running(); })) << how;
        XSession::run(QStringLiteral("wmctrl"), {QStringLiteral("-i"), QStringLiteral("-a"), QString::number(m_cover)});
        fullScreen(false);
    };
    if (!XSession::acrossACompositor(coverAndUncover))
        GTEST_SKIP() << XSession::noCompositorProgram;
}

TEST_F(CoveredWindowTest, OnlyTheTaskPageFollowsTheCoveringAndItStartsFromTheTruth)
{
    ASSERT_TRUE(showOn(QStringLiteral("overview")));
    TaskModel &tasks = ModuleServices::shared().tasks();
    auto *reader = m_view->findChild<VisibilityReader *>();
    ASSERT_NE(reader, nullptr);
    EXPECT_FALSE(reader->readsCovering()) << "the overview page samples nothing";
    ASSERT_NE(startTerminal(), 0u);
    // Covered while another page was shown: the task page, chosen then, starts from the truth.
    raiseTerminal();
    fullScreen(true);
    ASSERT_TRUE(XSession::waitUntil([&] { return XSession::stackingFrontToBack().value(0) == m_cover; }));
    QTest::qWait(300);
    m_state->setSelected(QStringLiteral("taskmgr"));
    EXPECT_TRUE(reader->readsCovering());
    EXPECT_FALSE(tasks.running());
    fullScreen(false);
    EXPECT_TRUE(XSession::waitUntil([&] { return tasks.running(); }));
    // Back on another page, nothing is asked any more.
    m_state->setSelected(QStringLiteral("overview"));
    EXPECT_FALSE(reader->readsCovering());
    EXPECT_FALSE(tasks.running());
}

} // namespace
