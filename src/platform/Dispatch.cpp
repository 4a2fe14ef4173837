#include "platform/Dispatch.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QRunnable>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include <atomic>
#include <cmath>
#include <utility>
#include <future>
#include <vector>

namespace {

std::atomic<Dispatch::Scheduler *> g_installed{nullptr};
std::atomic<quint64> g_timerIds{0};

// Never destroyed: objects that outlive main() may still stop their timers.
Dispatch::RealScheduler &realScheduler()
{
    static auto *scheduler = new Dispatch::RealScheduler;
    return *scheduler;
}

// A timer counts as due this close to its time: Qt rounds to milliseconds.
constexpr double dueSlack = 0.002;

const QElapsedTimer &monotonicOrigin()
{
    static const QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return timer;
}

} // namespace

namespace Dispatch {

double RealScheduler::now() const
{
    return static_cast<double>(monotonicOrigin().nsecsElapsed()) / 1e9;
}

void RealScheduler::post(std::function<void()> fn)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return;
    QMetaObject::invokeMethod(app, std::move(fn), Qt::QueuedConnection);
}

void RealScheduler::postAfter(double seconds, std::function<void()> fn)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return;
    // The timers live on the main thread; the delay counts from there.
    QMetaObject::invokeMethod(
        app, [this, seconds, fn = std::move(fn)]() mutable { postTimer(seconds, 0, std::move(fn)); },
        Qt::QueuedConnection);
}

quint64 RealScheduler::postTimer(double seconds, double leeway, std::function<void()> fn)
{
    const quint64 id = m_timers.add(now() + std::max(0.0, seconds), leeway, std::move(fn));
    arm();
    return id;
}

void RealScheduler::cancelTimer(quint64 id)
{
    if (m_timers.cancel(id))
        arm();
}

quint64 TimerList::add(double due, double leeway, std::function<void()> fn)
{
    const quint64 id = ++g_timerIds;
    m_timers.emplace(id, Entry{due, due + std::max(0.0, leeway), std::move(fn)});
    return id;
}

double TimerList::earliestDeadline() const
{
    double deadline = m_timers.begin()->second.deadline;
    for (const auto &[id, entry] : m_timers)
        deadline = std::min(deadline, entry.deadline);
    return deadline;
}

std::optional<std::function<void()>> TimerList::takeDue(double at)
{
    auto next = m_timers.end();
    for (auto it = m_timers.begin(); it != m_timers.end(); ++it)
        if (it->second.due <= at && (next == m_timers.end() || it->second.due < next->second.due))
            next = it;
    if (next == m_timers.end())
        return std::nullopt;
    std::function<void()> fn = std::move(next->second.fn);
    m_timers.erase(next);
    return fn;
}

void RealScheduler::arm()
{
    if (m_timers.empty()) {
        if (auto *timer = qobject_cast<QTimer *>(m_qtTimer.data()))
            timer->stop();
        return;
    }
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return;
    auto *timer = qobject_cast<QTimer *>(m_qtTimer.data());
    if (!timer) {
        timer = new QTimer(app);
        timer->setSingleShot(true);
        timer->setTimerType(Qt::PreciseTimer);
        QObject::connect(timer, &QTimer::timeout, app, [this] { fire(); });
        m_qtTimer = timer;
    }
    const double wait = std::max(0.0, m_timers.earliestDeadline() - now());
    timer->start(static_cast<int>(std::ceil(wait * 1000.0)));
}

void RealScheduler::fire()
{
    // Everything due runs in this one wake, in the order it fell due.
    while (std::optional<std::function<void()>> fn = m_timers.takeDue(now() + dueSlack)) {
        // Set for the rest before running: a nested event loop in `fn` must not stall them.
        arm();
        (*fn)();
    }
    arm();
}

ManualScheduler::~ManualScheduler()
{
    // A test that forgot to put the real queue back must not leave a dangling one behind.
    Scheduler *self = this;
    g_installed.compare_exchange_strong(self, nullptr);
}

double ManualScheduler::now() const
{
    std::lock_guard lock(m_mutex);
    return m_now;
}

size_t ManualScheduler::pendingCount() const
{
    std::lock_guard lock(m_mutex);
    return m_tasks.size();
}

int ManualScheduler::wakeCount() const
{
    std::lock_guard lock(m_mutex);
    return m_wakes;
}

void ManualScheduler::postAfter(double seconds, std::function<void()> fn)
{
    postTimer(seconds, 0, std::move(fn));
}

quint64 ManualScheduler::postTimer(double seconds, double leeway, std::function<void()> fn)
{
    std::lock_guard lock(m_mutex);
    return m_tasks.add(m_now + std::max(0.0, seconds), leeway, std::move(fn));
}

void ManualScheduler::cancelTimer(quint64 id)
{
    std::lock_guard lock(m_mutex);
    m_tasks.cancel(id);
}

void ManualScheduler::advance(double seconds)
{
    std::unique_lock lock(m_mutex);
    const double target = m_now + std::max(0.0, seconds);
    // The next wake: the earliest deadline.
    while (!m_tasks.empty() && m_tasks.earliestDeadline() <= target) {
        m_now = std::max(m_now, m_tasks.earliestDeadline());
        ++m_wakes;
        // Everything due by then runs in this wake, in time order, also what it posts for now.
        while (std::optional<std::function<void()>> fn = m_tasks.takeDue(m_now)) {
            lock.unlock();
            (*fn)();
            lock.lock();
        }
    }
    m_now = target;
}

Scheduler &main()
{
    Scheduler *installed = g_installed.load();
    return installed ? *installed : realScheduler();
}

void setMain(Scheduler *scheduler)
{
    g_installed.store(scheduler);
}

void mainAsync(QObject *context, std::function<void()> fn)
{
    mainAsync(QPointer<QObject>(context), std::move(fn));
}

void mainAsync(const QPointer<QObject> &context, std::function<void()> fn)
{
    main().post([guard = context, fn = std::move(fn)] {
        if (guard)
            fn();
    });
}

namespace {

struct FirstWindowHold
{
    bool holding = false;
    std::vector<std::pair<QPointer<QObject>, std::function<void()>>> waiting;
};

FirstWindowHold &firstWindowHold()
{
    static FirstWindowHold hold;
    return hold;
}

} // namespace

void holdUntilFirstWindow()
{
    firstWindowHold().holding = true;
}

void firstWindowShown()
{
    FirstWindowHold &hold = firstWindowHold();
    hold.holding = false;
    // In the order asked; what runs may ask for more, which then runs at once.
    auto waiting = std::exchange(hold.waiting, {});
    for (auto &[context, fn] : waiting)
        if (context)
            fn();
}

void afterFirstWindow(QObject *context, std::function<void()> fn)
{
    FirstWindowHold &hold = firstWindowHold();
    if (!hold.holding) {
        fn();
        return;
    }
    hold.waiting.emplace_back(QPointer<QObject>(context), std::move(fn));
}

void mainAfter(QObject *context, double seconds, std::function<void()> fn)
{
    QPointer<QObject> guard(context);
    main().postAfter(seconds, [guard, fn = std::move(fn)] {
        if (guard)
            fn();
    });
}

void MainTimer::start(double seconds, std::function<void()> fn, double leeway)
{
    stop();
    m_id = main().postTimer(seconds, leeway, [this, fn = std::move(fn)] {
        m_id = 0;
        fn();
    });
}

void MainTimer::stop()
{
    if (m_id != 0)
        main().cancelTimer(std::exchange(m_id, 0));
}

SerialQueue::SerialQueue(QString label)
    : m_label(std::move(label))
{
}

SerialQueue::~SerialQueue()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void SerialQueue::async(std::function<void()> fn)
{
    {
        std::lock_guard lock(m_mutex);
        m_blocks.push_back(std::move(fn));
        // The thread comes with the first block: a queue made at start and not used yet costs none.
        if (!m_thread.joinable())
            m_thread = std::thread([this] { loop(); });
    }
    m_wake.notify_one();
}

void SerialQueue::sync(const std::function<void()> &fn)
{
    std::promise<void> done;
    auto future = done.get_future();
    async([&] {
        fn();
        done.set_value();
    });
    future.wait();
}

void SerialQueue::loop()
{
    for (;;) {
        std::function<void()> block;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || !m_blocks.empty(); });
            if (m_blocks.empty())
                return;
            block = std::move(m_blocks.front());
            m_blocks.pop_front();
        }
        block();
    }
}

void globalAsync(std::function<void()> fn)
{
    QThreadPool::globalInstance()->start(std::move(fn));
}

} // namespace Dispatch
