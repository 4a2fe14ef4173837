#pragma once

#include "platform/x11/X11WindowList.h"

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>
#include <functional>
#include <memory>

class ReadWatch;

// The window manager's published state of an X11 session, kept current by the events of a
// connection of our own. The connection's descriptor wakes the Qt event loop when the server has
// something to say; nothing polls. What the window manager publishes is read again only after an
// event said it changed, and whoever asks meanwhile reads the socket itself, so nothing is
// answered from an old state.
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

    // Starts hearing the root's changes, and reads the state.
    void listen();

    X11WindowList &list() const { return *m_list; }
    XcbConnection &connection() const { return *m_x; }
    Atoms &atoms() const { return *m_atoms; }
    QString windowManagerName() const { return m_wmName; }
    // The descriptors read on this thread for the desktop: the connection's, and its users' own.
    ReadWatch &readWatch() const { return *m_watch; }

    // The state as last read; ensureCurrent() first makes it the server's.
    const State &state() const { return m_state; }
    const Window *find(quint32 id) const;
    // Reads the state again when an event said it changed.
    void ensureCurrent() const;
    // Reads what replies we waited for brought along, which the descriptor will not tell of again.
    void drainQueued() const;
    // Reads the connection until the condition holds or the time is up.
    bool waitFor(const std::function<bool()> &done, int timeoutMs);
    // The server's time now.
    quint32 timestamp();
    // The next read asks the server again, every window's properties too.
    void invalidate()
    {
        m_dirty = true;
        m_heardSinceRead.clear();
    }
    bool failed() const { return m_failed; }
    // Whether a window manager announces itself now (ensureCurrent() first), and how many times
    // one left or announced itself since the display was opened: a count unchanged since a
    // moment means the same window manager ran all along.
    bool windowManagerRunning() const { return m_wmRunning; }
    quint64 windowManagerChanges() const { return m_wmChanges; }
    // Those of the windows that their clients withdrew: destroyed, or unmapped without the
    // window manager keeping them iconic (ICCCM). A window the window manager let go of, as it
    // does when it exits or restarts, stays mapped. One round trip.
    QSet<quint32> withdrawn(const QList<quint32> &ids) const;
    // Frames configured so far, and when the last one was.
    int configureCount() const { return m_configureCount; }
    const QElapsedTimer &lastConfigure() const { return m_lastConfigure; }
    // Whether the client's frame was configured after the count `configures` was taken. Other
    // windows' configures say nothing of whether the window manager has answered about this one.
    bool configuredSince(quint32 client, int configures) const;
    // Whether nothing was configured and no client's published properties (state, frame extents)
    // changed for this long, as far as read.
    bool quietFor(int ms) const;

    // The listeners have heard of the state as it is now.
    void markAnnounced();

Q_SIGNALS:
    // Each read taken in, with the window active before it.
    void adopted(quint32 previousActive);
    // The windows or the active one changed: listeners are to hear of it.
    void changed();

private:
    X11DesktopState();

    // Reads what the server has sent and sets the flags below; never calls out.
    void pump() const;
    void handleEvent(const void *event) const;
    void refresh();
    // Makes the state read the current one, and watches what is new in it.
    void adopt(State state, bool structural);
    void onReadable();
    void scheduleAnnounce() const;
    void noteWindowManagerChange() const;

    std::unique_ptr<X11WindowList> m_list;
    XcbConnection *m_x = nullptr; // the list's
    Atoms *m_atoms = nullptr;
    QString m_wmName;
    std::unique_ptr<ReadWatch> m_watch;
    mutable QTimer m_burstEnd;      // the socket is watched again, and the burst told of
    mutable QTimer m_announceSoon;  // what a read heard along the way is told of
    quint32 m_ownWindow = 0;        // never mapped; its property changes tell the server's time
    mutable QSet<quint32> m_popups; // override-redirect windows seen mapped
    // Clients heard since before the last read asked them: their properties as read stay true
    // until they say otherwise.
    QSet<quint32> m_heardSinceRead;
    mutable QSet<quint32> m_changedClients; // clients whose read properties changed since
    mutable QSet<quint32> m_created; // windows created since the last read, not override-redirect
    static constexpr qsizetype maxExpectedNew = 256;
    // How long the socket is left alone after the first event of a window's coming or going, for
    // the rest of the window manager's burst.
    static constexpr int burstMs = 30;

    mutable bool m_wmRunning = true;   // the list opens only on a display whose manager announced itself
    mutable bool m_wmDirty = false;    // its check window went, or the root names another
    mutable quint64 m_wmChanges = 0;

    mutable State m_state;
    mutable bool m_dirty = true;
    mutable bool m_structural = false;
    mutable bool m_burst = false;          // the events just read belong to a window's coming or going
    mutable bool m_failed = false;
    mutable quint32 m_lastTime = 0;
    mutable quint32 m_stampSeen = 0;
    mutable bool m_stampArrived = false;
    mutable int m_configureCount = 0;
    mutable QElapsedTimer m_lastConfigure;
    mutable QHash<quint32, int> m_configured; // window → the count at its last configure
    mutable QElapsedTimer m_lastClientChange;  // a client's published property
};
