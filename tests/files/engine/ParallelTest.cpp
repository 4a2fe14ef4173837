#include "files/engine/FileItem.h"
#include "files/engine/Parallel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

// Growing a list through the threads keeps what it held and gives every new element its empty
// value, also where the storage grown into held older values (capacity kept from a larger size)
// and where slices end inside a page.
TEST(ParallelTest, ResizeKeepsWhatWasThereAndEmptiesTheRest)
{
    struct Case
    {
        size_t before, shrunkTo, after, threads;
    };
    const std::vector<Case> cases = {
        {0, 0, 1, 8},         {0, 0, 1023, 3},          {5, 5, 70001, 8},  {5, 5, 70001, 1},
        {70001, 3, 70001, 7}, {70001, 100, 40000, 8}, {100, 100, 10, 8}, {4096, 4096, 4097, 2},
    };
    for (const Case &c : cases) {
        std::vector<int> numbers(c.before, 7);
        numbers.resize(c.shrunkTo);
        Parallel::resize(numbers, c.after, c.threads);
        ASSERT_EQ(numbers.size(), c.after);
        for (size_t i = 0; i < c.after; ++i)
            ASSERT_EQ(numbers[i], i < std::min(c.shrunkTo, c.after) ? 7 : 0) << i << " of " << c.after;

        const auto item = std::make_shared<FileItem>(QStringLiteral("/x/"), QStringLiteral("a"), QUrl(), std::nullopt);
        QList<FileItemPtr> items(qsizetype(c.before), item);
        items.resize(qsizetype(c.shrunkTo));
        Parallel::resize(items, c.after, c.threads);
        ASSERT_EQ(size_t(items.size()), c.after);
        for (size_t i = 0; i < c.after; ++i)
            ASSERT_EQ(items[qsizetype(i)], i < std::min(c.shrunkTo, c.after) ? item : nullptr) << i;
        // No reference was lost or made up.
        EXPECT_EQ(size_t(item.use_count()), 1 + std::min(c.shrunkTo, c.after));
    }
}

// Background work runs behind the thread that hands it over, and so does every thread it starts:
// a window's thread waiting on it is not left queueing for a core behind it. The caller keeps its
// own standing.
TEST(ParallelTest, BehindWindowYieldsToTheCaller)
{
    const auto niceness = [] { return ::getpriority(PRIO_PROCESS, id_t(::gettid())); };
    const int own = niceness();
    int worker = own;
    int started = own;
    pid_t workerThread = ::gettid();
    Parallel::behindWindow([&] {
        worker = niceness();
        workerThread = ::gettid();
        std::thread([&] { started = niceness(); }).join();
    });
    EXPECT_NE(workerThread, ::gettid());
    EXPECT_GE(worker, std::max(own, 10));
    EXPECT_EQ(started, worker);
    EXPECT_EQ(niceness(), own);
}

// A caller that is itself behind others (a program started with `nice -n 15`, or lowered by a
// scheduler) keeps its background work behind itself: root may lower a thread's niceness, so a
// fixed 10 would lift the work above its own window. Each caller runs on a thread of its own,
// as raising its niceness cannot be undone without privilege.
TEST(ParallelTest, BehindWindowStaysBehindANiceCaller)
{
    const auto niceness = [] { return ::getpriority(PRIO_PROCESS, id_t(::gettid())); };
    for (const int asked : {5, 12, 15, 19}) {
        int caller = 0;
        int worker = -20;
        std::thread([&] {
            ::setpriority(PRIO_PROCESS, id_t(::gettid()), asked);
            caller = niceness();
            Parallel::behindWindow([&] { worker = niceness(); });
        }).join();
        EXPECT_GE(worker, caller) << "caller at nice " << caller;
        EXPECT_GE(worker, 10) << "caller at nice " << caller;
    }
}
