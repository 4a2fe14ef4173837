#pragma once

#include "platform/x11/X11WindowList.h"

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

class ReadWatch;

// The window manager's published state of an X11 session, kept current by the events of a
// connection of our own. A thread of its own waits for the server's events and, for a window's
// coming or going, reads the state again once the window manager's burst is over and hands it to
// this object's thread in one update: the program's own thread is woken once per burst, not for
// each write of the server nor for the answers. What the window manager publishes is read again
// only after an event said it changed, and whoever asks meanwhile reads the state itself, so
// nothing is answered from an old state.
//
// Who owns what:
// - The connection is xcb's: either thread sends requests and waits for their answers on it.
//   Whichever thread reads the server's events (the reader in its loop, this object's thread
//   while it waits for an answer) hands them on through handOn(), which notes what they say in
//   the shared state and tells the reader or this thread what is theirs to do.
// - What both threads reach is one struct (Shared) behind one lock, held only for short steps,
//   never across a round trip to the server.
// - Reading the state is one thread's at a time (Shared::reading): that thread alone touches the
//   window list's tables and the notes of the last read (Reading), without the lock.
// - The state as taken in, and what the listeners were told, are this object's thread's.
class X11DesktopState final : public QObject
{
    Q_OBJECT

public:
    using Window = X11WindowList::Window;
    using State = X11WindowList::State;
    using Atoms = X11WindowList::Atoms;

    // Opens the display: nullptr, with the reason in *why, when it cannot be opened or its window
    // manager does not announce itself as EWMH asks. Nothing is heard before listen().
    static std::unique_ptr<X11DesktopState> open(QString *why, const QByteArray &display);
    ~X11DesktopState() override;

    // Starts hearing the root's changes, reads the state, and starts the reader thread.
    void listen();

    // How many times the state was read, and a window asked for its properties, or where it is.
    int readCount();
    int propertyReads();
    int placeReads();
    // The connection (requests from any thread) and its atoms (supports() for what the window
    // manager names).
    XcbConnection &connection() const { return *m_x; }
    Atoms &atoms() const { return *m_atoms; }
    QString windowManagerName();
    // The descriptors its users read on this object's thread.
    ReadWatch &readWatch() const { return *m_watch; }

    // The state as last taken in; ensureCurrent() first makes it the server's.
    const State &state() const { return m_state; }
    const Window *find(quint32 id) const;
    // Reads the state again when an event said it changed.
    void ensureCurrent();
    // The same, unless the reader thread's update is being told of or is on its way: it tells of
    // what changed since (a client's own property, which no listener is told of, waits for the
    // next one who asks).
    void ensureCurrentUnlessComing();
    // The read the state as last taken in comes from (X11WindowList::readCount()).
    int adoptedRead() const { return m_adoptedRead; }
    // How many reads the reader thread handed over, and how many this object's thread made
    // itself because someone asked before the reader's update came.
    int updatesTaken() const { return m_updatesTaken; }
    int ownReads() const { return m_ownReads; }
    // The frame the client was last found in (0 when not known), and one found by its user.
    quint32 frameOf(quint32 client);
    void noteFrame(quint32 client, quint32 frame);
    // Reads what replies we waited for brought along, which the descriptor will not tell of again.
    void drainQueued();
    // Reads the connection until the condition holds or the time is up.
    bool waitFor(const std::function<bool()> &done, int timeoutMs);
    // The server's time now.
    quint32 timestamp();
    // The next read asks the server again, every window's properties too.
    void invalidate();
    bool failed();
    // Whether a window manager announces itself now (ensureCurrent() first), and how many times
    // one left or announced itself since the display was opened: a count unchanged since a
    // moment means the same window manager ran all along.
    bool windowManagerRunning();
    // Whether the window manager names the atom among those it supports (_NET_SUPPORTED), which
    // is read again when another one takes over.
    bool supports(quint32 atom);
    quint64 windowManagerChanges();
    // Those of the windows that their clients withdrew: destroyed, or unmapped without the
    // window manager keeping them iconic (ICCCM). A window the window manager let go of, as it
    // does when it exits or restarts, stays mapped. One round trip at most: none when the reads
    // found them all destroyed.
    QSet<quint32> withdrawn(const QList<quint32> &ids);
    // Frames configured so far, and when the last one was.
    int configureCount();
    QElapsedTimer lastConfigure();
    // Whether the client's frame was configured after the count `configures` was taken. Other
    // windows' configures say nothing of whether the window manager has answered about this one.
    bool configuredSince(quint32 client, int configures);
    // Whether nothing was configured and no client's published properties (state, frame extents)
    // changed for this long, as far as read.
    bool quietFor(int ms);

    // The listeners have heard of the state as it is now.
    void markAnnounced();

    // For tests: called on the reader thread after each read it makes is there for whoever asks
    // (and whoever waits was woken), before its update is queued for this object's thread; nullptr
    // removes it. It may wait there, holding the reader.
    static void setAfterReaderReadForTests(std::function<void(const State &)> hook);
    // For tests: called by the thread that reads once it has chosen what to ask, before it asks.
    static void setBeforeAskingForTests(std::function<void()> hook);

Q_SIGNALS:
    // Each read taken in, with the window active before it.
    void adopted(quint32 previousActive);
    // The windows or the active one changed: listeners are to hear of it.
    void changed();
    // Another window manager took over, or the one running restarted or read its configuration
    // again (openbox says so on the root): the keys it holds may be others now.
    void windowManagerChanged();

private:
    X11DesktopState();

    // What the reader thread hands over: a read, and whether listeners are to hear of it.
    struct Update
    {
        State state;
        int read = 0;
        bool structural = false;
        bool announce = false;
        bool watchReady = false; // the watched descriptors are to be read after it is taken in
    };

    // What the server's events said since the last read took them.
    struct Heard
    {
        bool dirty = true;       // something a read answers changed
        bool structural = false; // a window's coming or going, the active window, the manager
        bool wmDirty = false;    // the manager's check window went, or the root names another
        QSet<quint32> changedClients; // clients whose read properties changed
        QSet<quint32> created;        // windows created, not override-redirect: perhaps clients soon
        QSet<quint32> gone;           // destroyed: what the list knows of them and their frames goes
        QSet<quint32> reparented;     // their frames are to be found again
        QSet<quint32> placed;         // configured, mapped or unmapped: where they are is asked
        QHash<quint32, quint32> frames; // client → frame, found by this object's users
        bool forget = false;            // every window's properties are to be asked again
    };

    // Everything the two threads share. Reached only through shared(), which holds the lock.
    struct Shared
    {
        Heard heard;
        // The events just handed on belong to a window's coming or going.
        bool burst = false;
        // A thread reads the state (the other waits for its end on `readDone`).
        bool reading = false;
        // The reader's last read, from the moment it is made until this object's thread takes
        // it: one who asks before then gets it.
        std::optional<Update> published;
        int burstsPending = 0;   // bursts heard whose update is not taken in yet
        bool handedOver = false; // this object's thread read a burst's events: the reader reads it
        int waiting = 0;         // this object's thread waits for events (waitFor)
        // A read that heard a window's coming or going was taken in without being told of: only
        // an announcement clears it, never a read.
        bool unannounced = false;
        bool failed = false;
        // The window manager changed or read its configuration again, not told of yet.
        bool wmNews = false;
        // The window manager, as the last read found it.
        QString wmName;
        quint32 wmCheck = 0;
        bool wmRunning = true; // the list opens only on a display whose manager announced itself
        quint64 wmChanges = 0;
        QSet<quint32> supported;
        // Copies of the list's tables and counts as of the last read.
        QHash<quint32, quint32> frames;
        int reads = 0;
        int propertyReads = 0;
        int placeReads = 0;
        QSet<quint32> popups; // override-redirect windows seen mapped
        // The server's time.
        quint32 lastTime = 0;
        quint32 stampSeen = 0;
        bool stampArrived = false;
        // Configures and changes of published properties.
        int configureCount = 0;
        QElapsedTimer lastConfigure;
        QHash<quint32, int> configured; // window → the count at its last configure
        QElapsedTimer lastClientChange;
    };
    // The shared state, the lock held while the handle lives.
    class Access
    {
    public:
        explicit Access(X11DesktopState &owner) : m_lock(owner.m_lock), m_shared(owner.m_shared) {}
        Shared *operator->() const { return &m_shared; }
        Shared &operator*() const { return m_shared; }
        std::unique_lock<std::mutex> &lock() { return m_lock; }

    private:
        std::unique_lock<std::mutex> m_lock;
        Shared &m_shared;
    };
    Access shared() { return Access(*this); }

    // What the thread that reads the state keeps between reads (see Shared::reading).
    struct Reading
    {
        QList<quint32> readIds; // the clients of the last read
        // Windows taken into a frame that no read listed yet, with how many more reads expect them.
        QHash<quint32, int> framedUnlisted;
        // Whether the read asked which window manager runs, and what it found.
        bool wmRead = false;
        bool wmRunning = false;
    };

    // What the events a thread just read ask of it and of others.
    struct Pumped
    {
        int events = 0;
        bool burst = false;    // the reader's: a window's coming or going among them (or handed over)
        bool handOver = false; // this object's thread's: the same, for the reader to read
        bool announce = false; // the listeners are to hear of something that is not a burst
        bool wake = false;     // this object's thread waits for events: it is to look
        bool wmNews = false;   // windowManagerChanged() is to be told
    };
    // Reads the server's events (from the socket too, or only what replies already brought into
    // xcb's queue) and notes what they say; with the lock held. How many it read.
    int pumpLocked(Shared &s, bool fromSocket);
    void handleEvent(Shared &s, const void *event);
    static void noteWindowManagerChange(Shared &s);
    // The one way events are read and handed on, after a wait for replies too: with the lock held,
    // by the reader or by this object's thread; what each is to do then.
    Pumped handOnLocked(Shared &s, bool fromSocket, bool reader);
    // This object's thread's: a burst to the reader, anything else the listeners are to hear of
    // to the next turn of the event loop.
    void handOn(bool fromSocket);
    // With the lock held: takes what was heard for a read to ask and makes this thread the one
    // that reads (false, and nothing taken, when nothing changed).
    bool beginRead(Shared &s, Update &update, Heard &heard);
    // Unlocked, by the thread that reads: asks the server. `gather`: the reader's way of waiting
    // for the answers (X11WindowList::setGatherAnswers).
    void readServer(Update &update, const Heard &heard, bool gather);
    // By the thread that reads, once a read's answers are in: takes in the events they brought
    // along, as handOn does, and says which of `clients` those name (their place, or their frame's).
    QSet<quint32> movedDuringRead(const QSet<quint32> &clients, bool reader);
    // With the lock held: what the read found of the window manager and the list's tables; the
    // read is over (m_readDone is to be told).
    void endRead(Shared &s);
    // Reads the state again when asked for, or takes the reader's read not taken in yet.
    void refresh();
    // Makes the state read the current one, and watches what is new in it.
    void adopt(Update update);
    void take(Update update);
    void runReader();
    // False when the reader ends for a failure rather than being stopped.
    bool runReaderLoop();
    // The reader's read of a burst; `burst` says whether its answers brought the next one along.
    // `watchDue`: the watched descriptors were readable, told with the burst's update.
    void readBurst(bool &burst, bool &watchDue);
    // The reader's: hands the watched descriptors' readiness to this object's thread on its own.
    void postWatchReady();
    // This object's thread's: calls what is readable and has the reader poll them again.
    void readWatched();
    // This object's thread's: the event loop polls the watch again (the reader has ended).
    void pollWatchHere();
    void stopReader();
    void scheduleAnnounce();
    // Tells windowManagerChanged() on this object's thread, on a turn of its own.
    void tellWindowManagerNews();

    // Set before the reader starts, read by both threads after.
    std::unique_ptr<X11WindowList> m_list; // its tables are the reading thread's (Shared::reading)
    XcbConnection *m_x = nullptr;          // the list's
    Atoms *m_atoms = nullptr;              // the list's; `supported` is the reading thread's
    quint32 m_ownWindow = 0;               // never mapped; its property changes tell the server's time
    quint32 m_idMask = 0; // the bits of an id its maker chooses (the rest name the connection)
    int m_stopFd = -1;    // written to end the reader
    int m_heardFd = -1;   // written by the reader after events, while someone waits for them
    int m_kickFd = -1;    // written when this object's thread read a burst's events
    int m_watchFd = -1;   // the watch's descriptor, polled by the reader in the event loop's place
    // The reader told of the watch's readiness; this object's thread has not read it yet.
    std::atomic<bool> m_watchHanded = false;

    std::mutex m_lock;
    Shared m_shared;
    std::condition_variable m_readDone; // Shared::reading ended

    Reading m_reading; // the reading thread's

    // This object's thread's.
    std::thread m_reader;
    std::unique_ptr<ReadWatch> m_watch;
    QTimer m_announceSoon; // what a read heard along the way is told of
    State m_state;
    int m_adoptedRead = 0;
    bool m_announcingUpdate = false;
    int m_updatesTaken = 0;
    int m_ownReads = 0;
    // Clients the reads found destroyed, until withdrawn() is asked of them or their ids are
    // listed again.
    QSet<quint32> m_destroyed;

    static constexpr qsizetype maxDestroyedKept = 1024;
    static constexpr qsizetype maxExpectedNew = 256;
    static constexpr int framedReads = 3;
    // How long the socket is left alone after the first event of a window's coming or going, for
    // the rest of the window manager's burst.
    static constexpr int burstMs = 30;
    // How long the socket is left alone after events that were none of that.
    static constexpr int restMs = 30;
    // How long a program's end waits for the server's first word of its windows' going.
    static constexpr int endWaitMs = 200;
    // How long the reader leaves the socket to this object's thread while it reads a reply.
    static constexpr int readerBackOffMs = 5;
};
