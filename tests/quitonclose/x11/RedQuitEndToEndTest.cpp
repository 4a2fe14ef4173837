// Quit-on-close in the running application, judged by the processes it leaves running.
#include "X11App.h"
#include "XSession.h"

#include <gtest/gtest.h>

#include <algorithm>

// Another running copy of the program is the program itself: closing its window does not quit
// it, while a stranger's last window still quits the stranger.
TEST(RedQuitEndToEndTest, ASecondCopyIsNotQuitWhenItsWindowCloses)
{
    TESSARAN_REQUIRE_X11();
    if (!X11App::exists())
        GTEST_SKIP() << "no application binary at " << X11App::program().toStdString();

    X11App second({});
    ASSERT_TRUE(second.start());
    const quint32 secondWindow = second.waitMainWindow();
    ASSERT_NE(secondWindow, 0u) << second.log().toStdString();
    XSession::Client stranger({.windowClass = QStringLiteral("Yabanci"), .titles = {QStringLiteral("Tek")}});
    ASSERT_TRUE(stranger.waitReady());

    // The first copy, with quit-on-close on and writing its decisions instead of quitting, finds
    // both running when it starts; its listing of shortcuts comes after its modules are on.
    X11App first({QStringLiteral("redquit")});
    ASSERT_TRUE(first.start({QStringLiteral("--print-shortcuts"), QStringLiteral("--redquit-dry-run")}));
    ASSERT_TRUE(XSession::waitUntil([&] { return first.log().contains("taskmgr.show"); }, 60000))
        << first.log().toStdString();

    XSession::run(QStringLiteral("wmctrl"), {QStringLiteral("-i"), QStringLiteral("-c"), QString::number(secondWindow)});
    ASSERT_TRUE(XSession::waitUntil([&] { return second.windowTitled(QStringLiteral("Tessaran")) == 0; }))
        << "closed " << secondWindow << ", left:\n"
        << XSession::run(QStringLiteral("wmctrl"), {QStringLiteral("-lp")}).toStdString() << second.log().toStdString();
    // The stranger's window closes after it: once the decision on the stranger is written, the
    // one on the second copy has been made too.
    XSession::run(QStringLiteral("wmctrl"), {QStringLiteral("-i"), QStringLiteral("-c"), QString::number(stranger.windows()[0])});
    ASSERT_TRUE(XSession::waitUntil([&] { return first.log().contains("redquit (kuru): Yabanci"); }))
        << first.log().toStdString();
    const QList<QByteArray> decisions = first.log().split('\n');
    const qsizetype made = std::count_if(decisions.begin(), decisions.end(),
                                         [](const QByteArray &line) { return line.startsWith("redquit (kuru)"); });
    EXPECT_EQ(made, 1) << first.log().toStdString();
    EXPECT_TRUE(second.running());
}
