#include "platform/ReadWatch.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QThread>

#include <array>

#include <sys/epoll.h>
#include <unistd.h>

namespace {

// An event names its descriptor and the entry's generation: a descriptor closed and its number
// taken again by a new entry is not woken for the old one's readiness.
quint64 tokenOf(int fd, quint32 generation)
{
    return (quint64(generation) << 32) | quint32(fd);
}

} // namespace

ReadWatch::ReadWatch(QObject *parent) : QObject(parent)
{
    m_epoll = ::epoll_create1(EPOLL_CLOEXEC);
    if (m_epoll >= 0) {
        m_notifier = new QSocketNotifier(qintptr(m_epoll), QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, [this] { readNow(); });
    }
}

ReadWatch::~ReadWatch()
{
    for (auto &[fd, entry] : m_entries)
        delete entry.own;
    delete m_notifier;
    if (m_epoll >= 0)
        ::close(m_epoll);
}

bool ReadWatch::arm(int fd, const Entry &entry)
{
    if (m_epoll < 0)
        return false;
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.u64 = tokenOf(fd, entry.generation);
    return ::epoll_ctl(m_epoll, EPOLL_CTL_ADD, fd, &event) == 0;
}

quint32 ReadWatch::add(int fd, std::function<void()> ready)
{
    remove(fd);
    Entry entry;
    entry.generation = m_nextGeneration++;
    entry.ready = std::move(ready);
    if (!arm(fd, entry))
        entry.own = ownNotifier(fd, entry.generation);
    const quint32 generation = entry.generation;
    m_entries.emplace(fd, std::move(entry));
    return generation;
}

void ReadWatch::remove(int fd, quint32 only)
{
    const auto it = m_entries.find(fd);
    if (it == m_entries.end() || (only != 0 && it->second.generation != only))
        return;
    if (QSocketNotifier *own = it->second.own) {
        own->setEnabled(false);
        own->deleteLater(); // it may be the one whose call is running
    } else if (it->second.watched) {
        ::epoll_ctl(m_epoll, EPOLL_CTL_DEL, fd, nullptr);
    }
    m_entries.erase(it);
}

void ReadWatch::setWatched(int fd, bool watched, quint32 only)
{
    const auto it = m_entries.find(fd);
    if (it == m_entries.end() || it->second.watched == watched || (only != 0 && it->second.generation != only))
        return;
    Entry &entry = it->second;
    entry.watched = watched;
    if (entry.own)
        entry.own->setEnabled(watched);
    else if (!watched)
        ::epoll_ctl(m_epoll, EPOLL_CTL_DEL, fd, nullptr);
    else if (!arm(fd, entry))
        entry.own = ownNotifier(fd, entry.generation); // refused now (the limit on watches)
}

QSocketNotifier *ReadWatch::ownNotifier(int fd, quint32 generation)
{
    auto *own = new QSocketNotifier(qintptr(fd), QSocketNotifier::Read, this);
    connect(own, &QSocketNotifier::activated, this, [this, fd, generation] { call(fd, generation); });
    return own;
}

void ReadWatch::call(int fd, quint32 generation)
{
    // An earlier call may have removed this one, or left it alone.
    const auto it = m_entries.find(fd);
    if (it == m_entries.end() || it->second.generation != generation || !it->second.watched)
        return;
    const std::function<void()> ready = it->second.ready; // it may remove itself
    ready();
}

void ReadWatch::setPolledElsewhere(bool elsewhere)
{
    if (m_notifier)
        m_notifier->setEnabled(!elsewhere);
}

void ReadWatch::readNow()
{
    // One look per wake-up: what stays readable wakes the loop again at its next turn.
    std::array<epoll_event, 64> events{};
    const int count = ::epoll_wait(m_epoll, events.data(), int(events.size()), 0);
    for (int i = 0; i < count; ++i) {
        const quint64 token = events[size_t(i)].data.u64;
        call(int(quint32(token)), quint32(token >> 32));
    }
}

ReadWatch *ReadWatch::mainLoop()
{
    static QPointer<ReadWatch> shared; // gone with its application; a later one has its own
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread())
        return nullptr;
    if (!shared)
        shared = new ReadWatch(app);
    return shared;
}

LoopDescriptor::LoopDescriptor(int fd, std::function<void()> ready, QObject *parent)
    : QObject(parent), m_fd(fd), m_watch(ReadWatch::mainLoop())
{
    if (m_watch) {
        m_entry = m_watch->add(fd, std::move(ready));
        return;
    }
    m_own = new QSocketNotifier(qintptr(fd), QSocketNotifier::Read, this);
    connect(m_own, &QSocketNotifier::activated, this, [ready = std::move(ready)] { ready(); });
}

LoopDescriptor::~LoopDescriptor()
{
    if (m_watch)
        m_watch->remove(m_fd, m_entry);
}

void LoopDescriptor::setEnabled(bool enabled)
{
    m_enabled = enabled;
    if (m_watch)
        m_watch->setWatched(m_fd, enabled, m_entry);
    else if (m_own)
        m_own->setEnabled(enabled);
}
