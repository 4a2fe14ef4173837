#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

// Main queue, delays, serial queues and a monotonic clock. Code that waits or throttles asks
// Dispatch::main() for time and scheduling, so tests can swap in a ManualScheduler and run
// delays without sleeping.
namespace Dispatch {

class Scheduler
{
public:
    virtual ~Scheduler() = default;
    // Monotonic seconds since an arbitrary origin.
    virtual double now() const = 0;
    // Runs `fn` on the main thread on a later turn of the loop.
    virtual void post(std::function<void()> fn) = 0;
    virtual void postAfter(double seconds, std::function<void()> fn) = 0;
    // A timer that can be cancelled, posted from the main thread. It falls due after `seconds`
    // and runs at the first wake of the main queue from then on, at the latest `leeway` seconds
    // later: work that can wait rides along with work that cannot, and the program wakes once
    // for both. Ids are unique across schedulers; cancelling an unknown id does nothing.
    virtual quint64 postTimer(double seconds, double leeway, std::function<void()> fn) = 0;
    virtual void cancelTimer(quint64 id) = 0;
};

// The timers of one scheduler, by id, which is also the order of posting. Not locked: the
// scheduler that owns it guards it.
class TimerList
{
public:
    // Takes a fresh id, unique across schedulers.
    quint64 add(double due, double leeway, std::function<void()> fn);
    bool cancel(quint64 id) { return m_timers.erase(id) != 0; }
    bool empty() const { return m_timers.empty(); }
    size_t size() const { return m_timers.size(); }
    // The latest instant the next wake may come. Not empty only.
    double earliestDeadline() const;
    // Removes the timer that fell due first by `at` (among equals, the first posted) and hands
    // back its work; nothing when none is due.
    std::optional<std::function<void()>> takeDue(double at);

private:
    struct Entry
    {
        double due = 0;
        double deadline = 0;
        std::function<void()> fn;
    };
    std::map<quint64, Entry> m_timers;
};

// The Qt event loop of the main thread.
class RealScheduler final : public Scheduler
{
public:
    double now() const override;
    void post(std::function<void()> fn) override;
    void postAfter(double seconds, std::function<void()> fn) override;
    quint64 postTimer(double seconds, double leeway, std::function<void()> fn) override;
    void cancelTimer(quint64 id) override;

private:
    void fire();
    void arm();

    // Main thread only: every timer of the main queue, behind one Qt timer set for the earliest
    // deadline.
    TimerList m_timers;
    QPointer<QObject> m_qtTimer;
};

// A deterministic scheduler for tests: time moves only through advance(). Background queues may
// post to it while a test drives it, so its task list is locked; the tasks run unlocked.
class ManualScheduler final : public Scheduler
{
public:
    double now() const override;
    ~ManualScheduler() override;
    void post(std::function<void()> fn) override { postAfter(0, std::move(fn)); }
    void postAfter(double seconds, std::function<void()> fn) override;
    quint64 postTimer(double seconds, double leeway, std::function<void()> fn) override;
    void cancelTimer(quint64 id) override;

    // Moves time forward, running every task that falls due on the way, in time order.
    void advance(double seconds);
    // Runs the tasks due now (and those they post for now).
    void runPending() { advance(0); }
    size_t pendingCount() const;
    // How often the main queue would have woken: the instants at which something ran.
    int wakeCount() const;

private:
    mutable std::mutex m_mutex;
    double m_now = 1000.0;
    int m_wakes = 0;
    TimerList m_tasks;
};

Scheduler &main();
// Installs a scheduler for the main queue (not owned); nullptr restores the real one.
void setMain(Scheduler *scheduler);

inline double now() { return main().now(); }
inline void mainAsync(std::function<void()> fn) { main().post(std::move(fn)); }
inline void mainAfter(double seconds, std::function<void()> fn) { main().postAfter(seconds, std::move(fn)); }

// As above, but nothing runs once `context` is gone. From another thread, pass a guard made on
// the main thread while the object lived: making one there reads the object, which may be gone.
void mainAsync(QObject *context, std::function<void()> fn);
void mainAsync(const QPointer<QObject> &context, std::function<void()> fn);
void mainAfter(QObject *context, double seconds, std::function<void()> fn);

// Work the first window does not show, kept until it is on the screen: a windowed start holds
// it (holdUntilFirstWindow) and lets it go once the window has painted (firstWindowShown); in
// every other run it runs at once, inside afterFirstWindow. Main thread only.
void holdUntilFirstWindow();
void firstWindowShown();
void afterFirstWindow(QObject *context, std::function<void()> fn);

// A one-shot timer of the main thread that can be stopped: a stopped or restarted timer leaves
// nothing behind that would wake the program for nothing. `leeway` lets it wait that much longer
// for a wake that happens anyway (see Scheduler::postTimer). Main thread only.
class MainTimer
{
public:
    MainTimer() = default;
    ~MainTimer() { stop(); }
    MainTimer(const MainTimer &) = delete;
    MainTimer &operator=(const MainTimer &) = delete;

    void start(double seconds, std::function<void()> fn, double leeway = 0);
    void stop();
    bool isActive() const { return m_id != 0; }

private:
    quint64 m_id = 0;
};

// Runs blocks one at a time, in order, on a thread of its own, started with the first block.
class SerialQueue
{
public:
    explicit SerialQueue(QString label);
    ~SerialQueue(); // finishes what was queued, then joins

    SerialQueue(const SerialQueue &) = delete;
    SerialQueue &operator=(const SerialQueue &) = delete;

    const QString &label() const { return m_label; }
    void async(std::function<void()> fn);
    // Blocks until `fn` has run on the queue. Never call from the queue itself.
    void sync(const std::function<void()> &fn);

private:
    void loop();

    QString m_label;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_blocks;
    bool m_stopping = false;
    std::thread m_thread;
};

// A shared pool for independent background work.
void globalAsync(std::function<void()> fn);

} // namespace Dispatch
