#pragma once

#include <cstddef>
#include <functional>

// Work on a large folder's entries shared out over the cores.
namespace Parallel {

// Threads worth starting for `count` entries at `perThread` entries each: at least 1, at most
// the cores.
size_t threadsFor(size_t count, size_t perThread);
// Runs `work` on a thread of its own, and every thread it starts, behind the rest of the program
// (the window's thread above all) for a core; returns when it is done.
void behindWindow(const std::function<void()> &work);
// Runs `count` pieces of work on `threads` threads (the caller's among them), each taking the
// next piece left; returns when all are done.
void run(size_t count, size_t threads, const std::function<void(size_t)> &work);
// Runs `work(begin, end)` over [0, count) cut into one slice per thread.
void slices(size_t count, size_t threads, const std::function<void(size_t, size_t)> &work);
// Writes zeros over `bytes` of fresh storage at `begin` on `threads` threads: on some machines
// (a virtual one may trap each fault to its host) touching a page for the first time costs far
// more than writing it, and a large list filled on one thread would pay for all of them there.
void zero(void *begin, size_t bytes, size_t threads);
// `list.resize(count)`, with the storage it grows into touched first on `threads` threads.
template <typename List>
void resize(List &list, size_t count, size_t threads)
{
    const size_t had = size_t(list.size());
    if (count > had && threads > 1) {
        list.reserve(decltype(list.size())(count));
        zero(list.data() + had, (count - had) * sizeof(*list.data()), threads);
    }
    list.resize(decltype(list.size())(count));
}

} // namespace Parallel
