#include "platform/Dispatch.h"
#include "TestWait.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QStringList>

#include <atomic>
#include <gtest/gtest.h>

namespace {

TEST(ManualSchedulerTest, RunsTasksInTimeOrderOnlyWhenDue)
{
    Dispatch::ManualScheduler s;
    QStringList log;
    const double start = s.now();
    s.postAfter(2.0, [&] { log << QStringLiteral("b"); });
    s.postAfter(2.0, [&] { log << QStringLiteral("b2"); });
    s.postAfter(1.0, [&] {
        log << QStringLiteral("a");
        s.postAfter(0.5, [&] { log << QStringLiteral("a2"); });
    });
    s.post([&] { log << QStringLiteral("now"); });
    s.runPending();
    EXPECT_EQ(log, QStringList{QStringLiteral("now")});
    s.advance(1.6);
    EXPECT_EQ(log, (QStringList{QStringLiteral("now"), QStringLiteral("a"), QStringLiteral("a2")}));
    EXPECT_DOUBLE_EQ(s.now(), start + 1.6);
    s.advance(10);
    EXPECT_EQ(log.mid(3), (QStringList{QStringLiteral("b"), QStringLiteral("b2")})) << "equal times run as posted";
    EXPECT_EQ(s.pendingCount(), 0u);
}

TEST(ManualSchedulerTest, WorkThatCanWaitRidesAlongWithTheNextWake)
{
    // A timer with leeway runs with the next wake after it fell due, or alone at its deadline;
    // a cancelled one never runs and wakes nobody.
    Dispatch::ManualScheduler s;
    const double start = s.now();
    QList<double> page, retry;
    std::function<void()> sample = [&] {
        page << s.now() - start;
        s.postAfter(2, sample);
    };
    s.postAfter(2, sample);
    std::function<void()> again = [&] {
        retry << s.now() - start;
        s.postTimer(3, 3, again);
    };
    s.postTimer(3, 3, again);
    const quint64 cancelled = s.postTimer(1, 0, [&] { ADD_FAILURE() << "cancelled timer ran"; });
    s.cancelTimer(cancelled);
    s.advance(12.01);
    EXPECT_EQ(page, (QList<double>{2, 4, 6, 8, 10, 12}));
    EXPECT_EQ(retry, (QList<double>{4, 8, 12}));
    EXPECT_EQ(s.wakeCount(), 6);

    sample = [] {};
    s.advance(4);
    retry.clear();
    const int wakes = s.wakeCount();
    s.advance(12);
    EXPECT_EQ(retry, (QList<double>{22, 28})) << "alone: at its deadline";
    EXPECT_EQ(s.wakeCount() - wakes, 2);
}

TEST(ManualSchedulerTest, MainTimerStopsAndRestartsWithoutLeavingAnythingBehind)
{
    Dispatch::ManualScheduler s;
    Dispatch::setMain(&s);
    int fired = 0;
    {
        Dispatch::MainTimer timer;
        timer.start(1, [&] { ++fired; });
        timer.start(2, [&] { ++fired; });
        EXPECT_EQ(s.pendingCount(), 1u);
        s.advance(2.5);
        EXPECT_EQ(fired, 1);
        EXPECT_FALSE(timer.isActive());
        timer.start(1, [&] { ++fired; });
        timer.stop();
        EXPECT_EQ(s.pendingCount(), 0u);
        timer.start(1, [&] { ++fired; });
    }
    EXPECT_EQ(s.pendingCount(), 0u) << "a destroyed timer is cancelled";
    s.advance(5);
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(s.wakeCount(), 1);
    Dispatch::setMain(nullptr);
}

TEST(DispatchTest, InstalledSchedulerServesMainQueue)
{
    Dispatch::ManualScheduler s;
    Dispatch::setMain(&s);
    bool ran = false;
    Dispatch::mainAfter(0.25, [&] { ran = true; });
    s.advance(0.2);
    EXPECT_FALSE(ran);
    s.advance(0.1);
    EXPECT_TRUE(ran);
    Dispatch::setMain(nullptr);
}

TEST(DispatchTest, ContextGuardDropsWorkForDeadOwner)
{
    Dispatch::ManualScheduler s;
    Dispatch::setMain(&s);
    bool ran = false;
    {
        QObject owner;
        Dispatch::mainAsync(&owner, [&] { ran = true; });
    }
    s.runPending();
    EXPECT_FALSE(ran);
    Dispatch::setMain(nullptr);
}

// Work the first window does not show: at once in any run that did not hold it, else kept (in
// order, and only for owners still there) until the window is shown; after that, at once again.
TEST(DispatchTest, WorkHeldForTheFirstWindowRunsOnceItIsShown)
{
    QStringList ran;
    QObject owner;
    Dispatch::afterFirstWindow(&owner, [&] { ran << QStringLiteral("unheld"); });
    EXPECT_EQ(ran, QStringList{QStringLiteral("unheld")});

    ran.clear();
    Dispatch::holdUntilFirstWindow();
    Dispatch::afterFirstWindow(&owner, [&] { ran << QStringLiteral("first"); });
    {
        QObject gone;
        Dispatch::afterFirstWindow(&gone, [&] { ran << QStringLiteral("gone"); });
    }
    Dispatch::afterFirstWindow(&owner, [&] {
        ran << QStringLiteral("second");
        Dispatch::afterFirstWindow(&owner, [&] { ran << QStringLiteral("asked meanwhile"); });
    });
    EXPECT_TRUE(ran.isEmpty());
    Dispatch::firstWindowShown();
    EXPECT_EQ(ran, (QStringList{QStringLiteral("first"), QStringLiteral("second"), QStringLiteral("asked meanwhile")}));
    Dispatch::afterFirstWindow(&owner, [&] { ran << QStringLiteral("later"); });
    EXPECT_EQ(ran.last(), QStringLiteral("later"));
}

TEST(DispatchTest, RealMainQueueRunsOnTheLoop)
{
    bool ran = false;
    Dispatch::mainAfter(0.01, [&] { ran = true; });
    EXPECT_TRUE(TestWait::until([&] { return ran; }));
}

TEST(DispatchTest, RealMainQueueRunsWaitingWorkOnlyWithAnotherWake)
{
    // Due at once, but an hour of leeway: the loop turning for other reasons does not run it;
    // the next timer of the main queue does, in the same wake and before it.
    bool rider = false, riderFirst = false, ran = false;
    Dispatch::MainTimer timer;
    timer.start(0, [&] { rider = true; }, 3600);
    for (int i = 0; i < 20; ++i) {
        QMetaObject::invokeMethod(QCoreApplication::instance(), [] {}, Qt::QueuedConnection);
        QCoreApplication::processEvents();
    }
    EXPECT_FALSE(rider);
    Dispatch::mainAfter(0.01, [&] {
        riderFirst = rider;
        ran = true;
    });
    EXPECT_TRUE(TestWait::until([&] { return ran; }));
    EXPECT_TRUE(riderFirst);
    EXPECT_FALSE(timer.isActive());
}

TEST(SerialQueueTest, RunsInOrderOffTheCallingThread)
{
    std::vector<int> order;
    std::atomic<bool> offThread{true};
    const auto caller = std::this_thread::get_id();
    {
        Dispatch::SerialQueue q(QStringLiteral("tessaran.test"));
        for (int i = 0; i < 100; ++i)
            q.async([&, i] {
                order.push_back(i);
                if (std::this_thread::get_id() == caller)
                    offThread = false;
            });
        int seen = 0;
        q.sync([&] { seen = static_cast<int>(order.size()); });
        EXPECT_EQ(seen, 100);
    }
    ASSERT_EQ(order.size(), 100u);
    EXPECT_TRUE(std::is_sorted(order.begin(), order.end()));
    EXPECT_TRUE(offThread);
}

// A queue made at start and not used yet costs no thread: the process's threads are counted in
// /proc/self/task. Its first block starts one; a queue never used ends at once.
TEST(SerialQueueTest, StartsItsThreadWithItsFirstBlock)
{
    const auto threads = [] {
        return QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size();
    };
    const qsizetype before = threads();
    {
        Dispatch::SerialQueue unused(QStringLiteral("tessaran.test.unused"));
        EXPECT_EQ(threads(), before);
    }
    Dispatch::SerialQueue q(QStringLiteral("tessaran.test"));
    EXPECT_EQ(threads(), before);
    bool ran = false;
    q.sync([&] { ran = true; });
    EXPECT_TRUE(ran);
    EXPECT_EQ(threads(), before + 1);
}

} // namespace
