#include "platform/Dispatch.h"
#include "TestWait.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <atomic>
#include <gtest/gtest.h>

namespace {

TEST(ManualSchedulerTest, RunsTasksInTimeOrderOnlyWhenDue)
{
    Dispatch::ManualScheduler s;
    QStringList log;
    const double start = s.now();
    s.postAfter(2.0, [&] { log << QStringLiteral("b"); });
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
    EXPECT_EQ(log.last(), QStringLiteral("b"));
    EXPECT_EQ(s.pendingCount(), 0u);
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

TEST(DispatchTest, RealMainQueueRunsOnTheLoop)
{
    bool ran = false;
    Dispatch::mainAfter(0.01, [&] { ran = true; });
    EXPECT_TRUE(TestWait::until([&] { return ran; }));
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

} // namespace
