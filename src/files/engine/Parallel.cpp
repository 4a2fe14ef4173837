#include "files/engine/Parallel.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <thread>
#include <vector>

#include <malloc.h>
#include <mutex>
#include <sys/resource.h>
#include <unistd.h>

namespace Parallel {

size_t threadsFor(size_t count, size_t perThread)
{
    const size_t cores = std::max(1u, std::thread::hardware_concurrency());
    return std::clamp<size_t>(count / std::max<size_t>(1, perThread), 1, cores);
}

void behindWindow(const std::function<void()> &work)
{
    // Blocks of a MiB or more get mappings of their own, whatever the process freed before (glibc
    // would otherwise lift the threshold to each mapped block freed): the lists and orders of a
    // large folder go back to the system as soon as they are freed, and nothing sweeps the heaps
    // afterwards; a sweep holds each heap's lock, the window thread's too, while it runs.
    static std::once_flag once;
    std::call_once(once, [] { ::mallopt(M_MMAP_THRESHOLD, 1024 * 1024); });
    // The window's thread answers first: under load it would otherwise queue for a core behind
    // this work's threads, all of equal standing. A thread's nice value passes to the threads it
    // starts, and raising it needs no privilege (lowering it again would, hence a thread of its own).
    // It goes behind the caller's own niceness, never ahead of it: a program started with
    // `nice -n 15` keeps its work at 15 or more, though root could lower it to 10.
    std::thread worker([&] {
        errno = 0;
        const int caller = ::getpriority(PRIO_PROCESS, id_t(::gettid()));
        if (errno == 0)
            ::setpriority(PRIO_PROCESS, id_t(::gettid()), std::clamp(caller + 10, 10, 19));
        work();
    });
    worker.join();
}

void run(size_t count, size_t threads, const std::function<void(size_t)> &work)
{
    std::atomic<size_t> next{0};
    const auto take = [&] {
        for (size_t k = next++; k < count; k = next++)
            work(k);
    };
    std::vector<std::thread> pool;
    for (size_t t = 1; t < std::min(threads, count); ++t)
        pool.emplace_back(take);
    take();
    for (std::thread &thread : pool)
        thread.join();
}

void slices(size_t count, size_t threads, const std::function<void(size_t, size_t)> &work)
{
    const size_t pieces = std::max<size_t>(1, std::min(threads, count));
    const size_t slice = (count + pieces - 1) / pieces;
    run(pieces, pieces, [&](size_t k) {
        const size_t begin = std::min(count, k * slice);
        work(begin, std::min(count, begin + slice));
    });
}

void zero(void *begin, size_t bytes, size_t threads)
{
    constexpr size_t page = 4096;
    slices((bytes + page - 1) / page, threads, [&](size_t first, size_t last) {
        const size_t from = std::min(bytes, first * page);
        const size_t to = std::min(bytes, last * page);
        if (to > from)
            std::memset(static_cast<char *>(begin) + from, 0, to - from);
    });
}

} // namespace Parallel
