#include "ui/RunningAppsWatcher.h"

#include "TempHome.h"
#include "platform/sim/SimDesktop.h"

#include <QWidget>
#include <gtest/gtest.h>

namespace {

class RunningAppsWatcherTest : public TempHomeTest
{
protected:
    SimDesktop desktop;
};

TEST_F(RunningAppsWatcherTest, FollowsLaunchesAndQuitsWhileOnScreen)
{
    SimDesktop::App rect;
    rect.pid = 501;
    rect.bundleID = QStringLiteral("com.knollsoft.Rectangle");
    rect.name = QStringLiteral("Rectangle");
    desktop.addApp(rect);

    QWidget view;
    QStringList running{QStringLiteral("stale")};
    int writes = 0;
    new RunningAppsWatcher(
        &view, desktop,
        {{QStringLiteral("com.knollsoft.Rectangle"), QStringLiteral("Rectangle")},
         {QStringLiteral("com.hegenberg.BetterSnapTool"), QStringLiteral("BetterSnapTool")}},
        [&](const QStringList &names) {
            running = names;
            ++writes;
        });
    EXPECT_EQ(writes, 0); // not on screen yet
    view.show();
    EXPECT_EQ(running, QStringList{QStringLiteral("Rectangle")});

    // Two processes of one application give its name once.
    SimDesktop::App second = rect;
    second.pid = 502;
    desktop.launchApp(second);
    EXPECT_EQ(running, QStringList{QStringLiteral("Rectangle")});

    SimDesktop::App snap;
    snap.pid = 600;
    snap.bundleID = QStringLiteral("com.hegenberg.BetterSnapTool");
    desktop.launchApp(snap);
    EXPECT_EQ(running, (QStringList{QStringLiteral("BetterSnapTool"), QStringLiteral("Rectangle")}));

    desktop.quitApp(600);
    desktop.quitApp(501);
    desktop.quitApp(502);
    EXPECT_TRUE(running.isEmpty());

    // Off screen nothing is written.
    view.hide();
    const int before = writes;
    desktop.launchApp(snap);
    EXPECT_EQ(writes, before);
}

} // namespace
