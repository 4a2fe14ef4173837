#include "ui/RunningAppsWatcher.h"

#include "TempHome.h"
#include "TestWait.h"
#include "platform/ProcessTable.h"
#include "platform/sim/SimDesktop.h"
#include "platform/sim/SimProcessTable.h"
#include "ui/ConflictNotice.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QVBoxLayout>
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

// A daemon has no window and nobody announces it: started and ended while the page is on screen,
// the notice comes and goes without the page being shown again. Off screen nothing is looked at.
TEST_F(RunningAppsWatcherTest, FollowsADaemonStartedAndEndedWhileOnScreen)
{
    // The wheel translator, as a renamed copy of a small program.
    const QString sleep = QStandardPaths::findExecutable(QStringLiteral("sleep"));
    ASSERT_FALSE(sleep.isEmpty());
    const QString daemon = scratch() + QStringLiteral("/imwheel");
    ASSERT_TRUE(QFile::copy(sleep, daemon));
    ASSERT_TRUE(QFile::setPermissions(daemon, QFile::ReadOwner | QFile::ExeOwner));

    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *page = new QWidget;
    layout->addWidget(page);
    auto *pageLayout = new QVBoxLayout(page);
    auto *notice = new ConflictNotice({}, QStringLiteral("Tekerlek ayarları"));
    pageLayout->addWidget(notice);
    notice->hide();
    auto *watcher = new RunningAppsWatcher(page, desktop, ProcessTable::shared(),
                                           {{QStringLiteral("IMWheel"), {}, {QStringLiteral("imwheel")}}},
                                           [notice](const QStringList &names) {
                                               notice->setApps(names);
                                               notice->setVisible(!names.isEmpty());
                                           });
    window.show();
    ASSERT_FALSE(notice->isVisible()) << "an imwheel runs on this machine";

    QProcess process;
    process.start(daemon, {QStringLiteral("600")});
    ASSERT_TRUE(process.waitForStarted());
    EXPECT_TRUE(TestWait::until([&] { return notice->isVisible(); }));
    EXPECT_EQ(notice->headlineText(), QStringLiteral("IMWheel açık"));

    process.kill();
    process.waitForFinished();
    EXPECT_TRUE(TestWait::until([&] { return !notice->isVisible(); }));

    // Hidden with its window: no more looking.
    window.hide();
    EXPECT_FALSE(watcher->rechecking());
    window.show();
    EXPECT_TRUE(watcher->rechecking());
}

} // namespace
