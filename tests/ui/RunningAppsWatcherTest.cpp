#include "ui/RunningAppsWatcher.h"

#include "TempHome.h"
#include "platform/sim/SimDesktop.h"
#include "platform/sim/SimProcessTable.h"

#include <QWidget>
#include <gtest/gtest.h>

namespace {

class RunningAppsWatcherTest : public TempHomeTest
{
protected:
    SimDesktop desktop;
    SimProcessTable processes;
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
        &view, desktop, processes,
        {{QStringLiteral("Rectangle"), {QStringLiteral("com.knollsoft.Rectangle")}, {}},
         {QStringLiteral("BetterSnapTool"), {QStringLiteral("com.hegenberg.BetterSnapTool")}, {}},
         {QStringLiteral("QuickTile"), {}, {QStringLiteral("quicktile")}}},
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

    // A daemon without a window is seen at the next refresh, a launch or the view shown again.
    SimProcessTable::Proc tiler;
    tiler.pid = 700;
    tiler.name = QStringLiteral("quicktile");
    processes.add(tiler);
    desktop.quitApp(600);
    EXPECT_EQ(running, (QStringList{QStringLiteral("QuickTile"), QStringLiteral("Rectangle")}));

    desktop.quitApp(501);
    desktop.quitApp(502);
    processes.remove(700);
    view.hide();
    view.show();
    EXPECT_TRUE(running.isEmpty());

    // Off screen nothing is written.
    view.hide();
    const int before = writes;
    desktop.launchApp(snap);
    EXPECT_EQ(writes, before);
}

} // namespace
