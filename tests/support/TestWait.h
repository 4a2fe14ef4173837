#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QThread>

// The tests' one wait for what happens elsewhere (another thread, a child process, the event
// loop). The limit only ends a wait that would never end, so that a broken test fails instead of
// hanging; no test asserts how long a wait took.
namespace TestWait {

inline constexpr int limitMs = 10000;

// One turn of the event loop, with a short pause so that a wait on another thread does not spin.
inline void events()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(1);
}

// Runs `step` until `done` holds; true when it held before the limit.
template <typename Step, typename Done>
bool stepUntil(Step &&step, Done &&done, int limit = limitMs)
{
    const QDeadlineTimer deadline(limit);
    while (!done()) {
        if (deadline.hasExpired())
            return done();
        step();
    }
    return true;
}

// Turns the event loop until `done` holds; true when it held before the limit.
template <typename Done>
bool until(Done &&done, int limit = limitMs)
{
    return stepUntil(events, done, limit);
}

// Pauses, without the event loop, until `done` holds: for work on other threads or processes.
template <typename Done>
bool untilPaused(Done &&done, int limit = limitMs)
{
    return stepUntil([] { QThread::msleep(1); }, done, limit);
}

} // namespace TestWait
