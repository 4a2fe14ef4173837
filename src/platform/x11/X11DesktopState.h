#pragma once

#include "platform/x11/X11WindowList.h"

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>
#include <atomic>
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

    // How many times the state was read, and a window asked for its properties.
    int readCount() const;
    int propertyReads() const;
    XcbConnection &connection() const { return *m_x; }
    Atoms &atoms() const { return *m_atoms; }
    QString windowManagerName() const { return shared(m_wmName); }
    // The descriptors its users read on this thread (the connection is the reader thread's).
    ReadWatch &readWatch() const { return *m_watch; }

    // The state as last read; ensureCurrent() first makes it the server's.
    const State &state() const { return m_state; }
    const Window *find(quint32 id) const;
    // Reads the state again when an event said it changed.
    void ensureCurrent() const;
    // The same, unless the reader thread's update is being told of or is on its way: it tells of
    // what changed since (a client's own property, which no listener is told of, waits for the
    // next one who asks).
    void ensureCurrentUnlessComing() const;
    // The read the state as last taken in comes from (X11WindowList::readCount()).
    int adoptedRead() const { return m_adoptedRead; }
    // How many reads the reader thread handed over, and how many this object's thread made
    // itself because someone asked before the reader's update came.
    int updatesTaken() const { return m_updatesTaken; }
    int ownReads() const { return m_ownReads; }
    // The frame the client was last found in (0 when not known), and one found by its user.
    quint32 frameOf(quint32 client) const;
    void noteFrame(quint32 client, quint32 frame);
    // Reads what replies we waited for brought along, which the descriptor will not tell of again.
    void drainQueued() const;
    // Reads the connection until the condition holds or the time is up.
    bool waitFor(const std::function<bool()> &done, int timeoutMs);
    // The server's time now.
    quint32 timestamp();
    // The next read asks the server again, every window's properties too.
    void invalidate();
    bool failed() const { return m_failed; }
    // Whether a window manager announces itself now (ensureCurrent() first), and how many times
    // one left or announced itself since the display was opened: a count unchanged since a
    // moment means the same window manager ran all along.
    bool windowManagerRunning() const { return shared(m_wmRunning); }
    // Whether the window manager names the atom among those it supports (_NET_SUPPORTED), which
    // the reader thread reads again when another one takes over.
    bool supports(quint32 atom) const;
    quint64 windowManagerChanges() const { return shared(m_wmChanges); }
    // Those of the windows that their clients withdrew: destroyed, or unmapped without the
    // window manager keeping them iconic (ICCCM). A window the window manager let go of, as it
    // does when it exits or restarts, stays mapped. One round trip at most: none when the reads
    // found them all destroyed.
    QSet<quint32> withdrawn(const QList<quint32> &ids) const;
    // Frames configured so far, and when the last one was.
    int configureCount() const { return shared(m_configureCount); }
    QElapsedTimer lastConfigure() const { return shared(m_lastConfigure); }
    // Whether the client's frame was configured after the count `configures` was taken. Other
    // windows' configures say nothing of whether the window manager has answered about this one.
    bool configuredSince(quint32 client, int configures) const;
    // Whether nothing was configured and no client's published properties (state, frame extents)
    // changed for this long, as far as read.
    bool quietFor(int ms) const;

    // The listeners have heard of the state as it is now.
    void markAnnounced();

    // For tests: called on the reader thread after each read it makes is there for whoever asks
    // (and whoever waits was woken), before its update is queued for this object's thread; nullptr
    // removes it. It may wait there, holding the reader.
    static void setAfterReaderReadForTests(std::function<void(const State &)> hook);

Q_SIGNALS:
    // Each read taken in, with the window active before it.
    void adopted(quint32 previousActive);
    // The windows or the active one changed: listeners are to hear of it.
    void changed();

private:
    X11DesktopState();

    // What the reader thread hands over: a read, and whether listeners are to hear of it.
    struct Update
    {
        State state;
        int read = 0;
        bool structural = false;
        bool announce = false;
    };

    // A copy of a field the reader thread writes too.
    template <typename T>
    T shared(const T &field) const
    {
        const std::lock_guard lock(m_lock);
        return field;
    }
    // The `Locked` ones are called with m_lock held; they never call out.
    // Reads what the server has sent and sets the flags below; how many events it read. Only
    // what xcb already queued (replies brought it along) unless `fromSocket`.
    int pumpLocked(bool fromSocket = true) const;
    void handleEvent(const void *event) const;
    // Reads the state again when asked for; false when there was nothing to read.
    bool readLocked(Update &update) const;
    void refresh() const;
    // Makes the state read the current one, and watches what is new in it.
    void adopt(Update update) const;
    void take(Update update);
    // Hands what this thread read of the server's events on: a burst to the reader, anything
    // else the listeners are to hear of to the next turn of the event loop. From the socket too,
    // or only what replies already brought along.
    void handOn(bool fromSocket) const;
    void runReader();
    void stopReader();
    void scheduleAnnounce() const;
    void noteWindowManagerChange() const;

    std::unique_ptr<X11WindowList> m_list;
    XcbConnection *m_x = nullptr; // the list's
    Atoms *m_atoms = nullptr;
    mutable QString m_wmName;
    std::unique_ptr<ReadWatch> m_watch;
    mutable QTimer m_announceSoon;  // what a read heard along the way is told of
    // Everything below that events set, and the list's own tables, are shared with the reader.
    mutable std::mutex m_lock;
    std::thread m_reader;
    int m_stopFd = -1;  // written to end the reader
    int m_heardFd = -1; // written by the reader after events, while someone waits for them
    int m_kickFd = -1;  // written when this thread's replies brought a burst's events along
    mutable bool m_handedOver = false; // such events wait for the reader
    mutable std::atomic<int> m_waiting{0};
    mutable int m_burstsPending = 0; // bursts heard whose update is not taken in yet
    mutable int m_adoptedRead = 0;
    // The reader's last update until the main thread takes it: one who asks before then reads it.
    mutable std::optional<Update> m_inFlight;
    bool m_announcingUpdate = false;
    mutable int m_updatesTaken = 0;
    mutable int m_ownReads = 0;
    mutable QList<quint32> m_readIds; // the clients of the last read, whoever made it
    quint32 m_ownWindow = 0;        // never mapped; its property changes tell the server's time
    mutable QSet<quint32> m_popups; // override-redirect windows seen mapped
    // Clients heard since before the last read asked them: their properties as read stay true
    // until they say otherwise.
    mutable QSet<quint32> m_heardSinceRead;
    mutable QSet<quint32> m_changedClients; // clients whose read properties changed since
    mutable QSet<quint32> m_created; // windows created since the last read, not override-redirect
    quint32 m_idMask = 0;            // the bits of an id its maker chooses (the rest name the connection)
    // Clients the reads found destroyed, until withdrawn() is asked of them or their ids are
    // listed again (this object's thread only).
    mutable QSet<quint32> m_destroyed;
    static constexpr qsizetype maxDestroyedKept = 1024;
    static constexpr qsizetype maxExpectedNew = 256;
    // How long the socket is left alone after the first event of a window's coming or going, for
    // the rest of the window manager's burst.
    static constexpr int burstMs = 30;
    // How long the reader leaves the socket to this object's thread while it reads a reply.
    static constexpr int readerBackOffMs = 5;

    mutable bool m_wmRunning = true;   // the list opens only on a display whose manager announced itself
    mutable bool m_wmDirty = false;    // its check window went, or the root names another
    mutable quint64 m_wmChanges = 0;

    mutable State m_state;
    mutable bool m_dirty = true;
    mutable bool m_structural = false;     // heard a window's coming or going, not read yet
    // A read that heard such a change was taken in without being told of: only an announcement
    // clears it, never a read. Written on this object's thread only.
    mutable std::atomic<bool> m_unannounced{false};
    mutable bool m_burst = false;          // the events just read belong to a window's coming or going
    mutable std::atomic<bool> m_failed{false};
    mutable quint32 m_lastTime = 0;
    mutable quint32 m_stampSeen = 0;
    mutable bool m_stampArrived = false;
    mutable int m_configureCount = 0;
    mutable QElapsedTimer m_lastConfigure;
    mutable QHash<quint32, int> m_configured; // window → the count at its last configure
    mutable QElapsedTimer m_lastClientChange;  // a client's published property
};
