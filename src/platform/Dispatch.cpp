#include "platform/Dispatch.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRunnable>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include <atomic>
#include <future>

namespace {

std::atomic<Dispatch::Scheduler *> g_installed{nullptr};

Dispatch::RealScheduler &realScheduler()
{
    static Dispatch::RealScheduler scheduler;
    return scheduler;
}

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
    const int ms = seconds <= 0 ? 0 : static_cast<int>(seconds * 1000.0 + 0.5);
    // Timers belong to the thread that starts them, so start it on the main thread.
    QMetaObject::invokeMethod(
        app, [ms, fn = std::move(fn)]() mutable { QTimer::singleShot(ms, QCoreApplication::instance(), std::move(fn)); },
        Qt::QueuedConnection);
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

void ManualScheduler::postAfter(double seconds, std::function<void()> fn)
{
    std::lock_guard lock(m_mutex);
    m_tasks.emplace(std::make_pair(m_now + std::max(0.0, seconds), m_sequence++), std::move(fn));
}

void ManualScheduler::advance(double seconds)
{
    std::unique_lock lock(m_mutex);
    const double target = m_now + std::max(0.0, seconds);
    while (!m_tasks.empty() && m_tasks.begin()->first.first <= target) {
        auto node = m_tasks.extract(m_tasks.begin());
        m_now = std::max(m_now, node.key().first);
        lock.unlock();
        node.mapped()();
        lock.lock();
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
    QPointer<QObject> guard(context);
    main().post([guard, fn = std::move(fn)] {
        if (guard)
            fn();
    });
}

void mainAfter(QObject *context, double seconds, std::function<void()> fn)
{
    QPointer<QObject> guard(context);
    main().postAfter(seconds, [guard, fn = std::move(fn)] {
        if (guard)
            fn();
    });
}

SerialQueue::SerialQueue(QString label)
    : m_label(std::move(label))
    , m_thread([this] { loop(); })
{
}

SerialQueue::~SerialQueue()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

void SerialQueue::async(std::function<void()> fn)
{
    {
        std::lock_guard lock(m_mutex);
        m_blocks.push_back(std::move(fn));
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
