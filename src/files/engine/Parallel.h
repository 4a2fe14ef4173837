#pragma once

#include <cstddef>
#include <functional>

// Work on a large folder's entries shared out over the cores.
namespace Parallel {

// Threads worth starting for `count` entries at `perThread` entries each: at least 1, at most
// the cores.
size_t threadsFor(size_t count, size_t perThread);
// Runs `count` pieces of work on `threads` threads (the caller's among them), each taking the
// next piece left; returns when all are done.
void run(size_t count, size_t threads, const std::function<void(size_t)> &work);
// Runs `work(begin, end)` over [0, count) cut into one slice per thread.
void slices(size_t count, size_t threads, const std::function<void(size_t, size_t)> &work);

} // namespace Parallel
