#pragma once

#include <QObject>
#include <QPointer>
#include <QtGlobal>

#include <functional>
#include <unordered_map>

class QSocketNotifier;

// Descriptors watched for reading through one epoll descriptor, which the event loop polls in
// their place. Leaving one alone for a while and taking it back changes only the epoll set: with
// a notifier of its own each such change would also change the loop's poll set, and each change
// there wakes the loop once more. Where the kernel refuses the epoll set, a descriptor gets a
// notifier of its own.
class ReadWatch final : public QObject
{
public:
    explicit ReadWatch(QObject *parent = nullptr);
    ~ReadWatch() override;

    // `ready` is called on this object's thread while the descriptor can be read (or has hung up)
    // and is watched. The descriptor stays the caller's, who removes it before closing it. The
    // number returned names this entry: one who may act after the descriptor was closed (and its
    // number given to another entry) passes it, and acts only on its own.
    quint32 add(int fd, std::function<void()> ready);
    void remove(int fd, quint32 only = 0);
    // Left alone (false) or watched again (true).
    void setWatched(int fd, bool watched, quint32 only = 0);

    // The one descriptor that is readable while any watched one is: another thread may poll it
    // in the event loop's place (setPolledElsewhere) and have readNow() called here when it is.
    int descriptor() const { return m_epoll; }
    void setPolledElsewhere(bool elsewhere);
    // Calls what is readable now.
    void readNow();

    // The main thread's shared watch, made at first need as the application's child: the
    // program's quiet descriptors (the connections that only listen, the command channel) cost
    // the loop one descriptor in its poll set, not one each. The kernel looks at every descriptor
    // of that set at each of the loop's wake-ups, readable or not. Null off the main thread or
    // without an application.
    static ReadWatch *mainLoop();

private:
    struct Entry
    {
        quint32 generation = 0;
        std::function<void()> ready;
        bool watched = true;
        QSocketNotifier *own = nullptr; // only where the epoll set refused it
    };
    bool arm(int fd, const Entry &entry);
    QSocketNotifier *ownNotifier(int fd, quint32 generation);
    void call(int fd, quint32 generation);

    int m_epoll = -1;
    QSocketNotifier *m_notifier = nullptr;
    quint32 m_nextGeneration = 1;
    std::unordered_map<int, Entry> m_entries;
};

// One descriptor watched for reading by the main loop's shared watch for as long as this object
// lives (off the main thread, by a notifier of its own). Disabled, it may outlive its descriptor:
// what it does later never touches an entry made since for the same number.
class LoopDescriptor final : public QObject
{
public:
    LoopDescriptor(int fd, std::function<void()> ready, QObject *parent = nullptr);
    ~LoopDescriptor() override;

    void setEnabled(bool enabled);
    bool isEnabled() const { return m_enabled; }

private:
    int m_fd = -1;
    quint32 m_entry = 0;
    bool m_enabled = true;
    QPointer<ReadWatch> m_watch;
    QSocketNotifier *m_own = nullptr;
};
