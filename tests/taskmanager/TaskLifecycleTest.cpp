#include "../support/TempHome.h"
#include "ProcFixtures.h"
#include "platform/AppActivation.h"
#include "platform/Dispatch.h"
#include "platform/sim/SimDesktop.h"
#include "platform/sim/SimProcessTable.h"
#include "taskmanager/TaskModel.h"

namespace {

using Proc = SimProcessTable::Proc;
using ProcFixtures::ids;
using ProcFixtures::me;
using ProcFixtures::proc;

class TaskLifecycleTest : public TempHomeTest
{
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        Dispatch::setMain(&clock);
        AppActivation::set(AppActivation::Policy::accessory);
        table.setCurrentPid(99999);
        model = std::make_unique<TaskModel>(table, desktop);
    }
    void TearDown() override
    {
        model.reset();
        TempHomeTest::TearDown();
    }

    int samples() const { return table.listCount(); }

    Dispatch::ManualScheduler clock;
    SimProcessTable table;
    SimDesktop desktop;
    std::unique_ptr<TaskModel> model;
};

TEST_F(TaskLifecycleTest, RunningSamplesAtOnceThenOnTheTimer)
{
    model->setRunning(true);
    model->setRunning(true);
    EXPECT_EQ(samples(), 1);
    EXPECT_EQ(model->interval(), 2);
    clock.advance(1.9);
    EXPECT_EQ(samples(), 1);
    clock.advance(0.2);
    EXPECT_EQ(samples(), 2); // one timer, not two
    clock.advance(2);
    EXPECT_EQ(samples(), 3);

    model->setRunning(false);
    clock.advance(20);
    EXPECT_EQ(samples(), 3);
}

TEST_F(TaskLifecycleTest, TheProgramWakesOnlyToSample)
{
    model->setRunning(true);
    const int wakes = clock.wakeCount();
    const int atOnce = samples();
    clock.advance(6.01);
    // A new interval replaces the timer rather than leaving the old one to fire for nothing.
    model->setForeground(false);
    model->setForeground(true);
    table.setLowPowerMode(true);
    table.setLowPowerMode(false);
    const int immediate = samples() - atOnce - 3;
    clock.advance(6.01);
    EXPECT_EQ(clock.wakeCount() - wakes, samples() - atOnce - immediate);

    model->setRunning(false);
    EXPECT_EQ(clock.pendingCount(), 0u) << "nothing left to wake a stopped page";
    const int stopped = clock.wakeCount();
    clock.advance(30);
    EXPECT_EQ(clock.wakeCount(), stopped);
}

TEST_F(TaskLifecycleTest, IntervalFollowsForegroundAndLowPower)
{
    model->setForeground(false); // stopped: remembered only
    EXPECT_EQ(samples(), 0);
    model->setRunning(true);
    EXPECT_EQ(model->interval(), 5);
    clock.advance(4.9);
    EXPECT_EQ(samples(), 1);
    clock.advance(0.2);
    EXPECT_EQ(samples(), 2);

    table.setLowPowerMode(true);
    EXPECT_EQ(model->interval(), 8);
    model->setForeground(true); // samples at once when coming to the front
    EXPECT_EQ(samples(), 3);
    EXPECT_EQ(model->interval(), 4);
    EXPECT_EQ(model->timerTolerance(), 1);
    clock.advance(4.05);
    EXPECT_EQ(samples(), 4);
    table.setLowPowerMode(false);
    EXPECT_EQ(model->interval(), 2);
    clock.advance(2.05);
    EXPECT_EQ(samples(), 5);
}

TEST_F(TaskLifecycleTest, RefreshAfterEndingOnlyWhileRunning)
{
    table.add(proc(200, 1, "/Users/me/bin/server"));
    table.find(200)->ignoresTerm = true;
    model->sample();
    const quint64 start = model->node(200)->start;
    model->endTask(200, start);
    EXPECT_EQ(table.terminated(), QList<qint32>{200});
    const int before = samples();
    clock.advance(1);
    EXPECT_EQ(samples(), before);

    model->setRunning(true);
    const int running = samples();
    model->endTask(200, start);
    clock.advance(0.79);
    EXPECT_EQ(samples(), running);
    clock.advance(0.02);
    EXPECT_EQ(samples(), running + 1);
}

TEST_F(TaskLifecycleTest, ApplicationLaunchesRebuildTheApplicationList)
{
    table.add(proc(300, 1, "/Applications/Notes.app/Contents/MacOS/Notes"));
    model->setRunning(true);
    EXPECT_TRUE(model->snapshot().apps.isEmpty());
    SimDesktop::App notes;
    notes.pid = 300;
    notes.name = QStringLiteral("Notlar");
    desktop.launchApp(notes);
    clock.advance(2.01);
    ASSERT_EQ(model->snapshot().apps.size(), 1);
    EXPECT_EQ(model->snapshot().apps[0].name, "Notlar");
}

TEST_F(TaskLifecycleTest, EndingRespectsProtectionAndEndsChildrenFirst)
{
    table.setCurrentPid(203);
    model = std::make_unique<TaskModel>(table, desktop);
    table.add(proc(1, 0, "/sbin/launchd", 0));
    table.add(proc(200, 1, "/Users/me/bin/server"));
    table.add(proc(201, 200, "/Users/me/bin/worker"));
    table.add(proc(210, 201, "/Users/me/bin/grandchild"));
    table.add(proc(202, 200, "/Users/me/bin/setuid", 0));
    table.add(proc(203, 200, "/opt/Tessaran"));
    table.add(proc(300, 1, "/Users/me/bin/lonely"));
    SimDesktop::App app;
    app.pid = 400;
    app.name = QStringLiteral("Mail");
    desktop.addApp(app);
    table.add(proc(400, 1, "/Applications/Mail.app/Contents/MacOS/Mail"));
    table.add(proc(401, 400, "/Applications/Mail.app/Contents/MacOS/MailHelper"));
    model->sample();
    auto start = [this](qint32 pid) { return model->node(pid)->start; };

    // Protected ones: launchd, our own process, another user's process.
    table.add(proc(1, 0, "/sbin/launchd", 0));
    model->endTask(1, 1001);
    model->endTask(203, start(203));
    model->endTask(202, start(202));
    model->endTree(202, start(202));
    EXPECT_TRUE(table.sentSignals().isEmpty());

    model->endTree(200, start(200));
    EXPECT_EQ(table.terminated(), (QList<qint32>{210, 201, 200}));

    // A tree of one is a single task.
    model->endTree(300, start(300));
    EXPECT_EQ(table.terminated().last(), 300);

    // An application is asked to quit; its helpers get SIGTERM first.
    model->endTree(400, start(400));
    EXPECT_EQ(table.terminated().last(), 401);
    EXPECT_FALSE(desktop.app(400));
    // One the workspace no longer lists gets SIGTERM.
    model->endTask(400, start(400));
    EXPECT_EQ(table.terminated().last(), 400);
}

} // namespace
