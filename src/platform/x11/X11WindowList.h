#pragma once

#include "platform/WindowHeldStates.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMargins>
#include <QRect>
#include <QSet>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>
#include <xcb/xcb.h>

class X11CompoundText;
class XcbConnection;

// The client windows of an X11 session as its window manager publishes them (EWMH and ICCCM),
// read over a connection of our own in one round trip for all clients. Qt Core and xcb only: the
// desktop builds on it, and so do the prints that run without the window libraries.
class X11WindowList
{
public:
    // One client window as the window manager publishes it.
    struct Window
    {
        quint32 id = 0;
        qint32 pid = 0;        // the owner: the server's answer, else the client's own claim
        qint32 claimedPid = 0; // _NET_WM_PID; 0 when unset
        qint32 serverPid = 0;  // the X resource extension's client pid; 0 when unknown
        QString title;         // at most titleLimit characters, control characters blanked; decoded from
                               // UTF8_STRING, COMPOUND_TEXT or STRING as the property says
        QString instanceName;  // WM_CLASS
        QString className;
        QRect frame;           // outer frame, root coordinates
        QRect client;          // the client area, root coordinates
        QMargins extents;      // _NET_FRAME_EXTENTS
        bool extentsKnown = false; // the window manager has set _NET_FRAME_EXTENTS
        bool minimized = false;
        WindowHeldStates held; // maximized, full screen, shaded (_NET_WM_STATE)
        bool skipTaskbar = false;
        bool above = false;
        bool sticky = false;
        bool standard = false; // a normal window of its own (not transient) shown in the taskbar
        QString type;          // "normal", "dialog", "utility", "dock", "desktop", …
        quint32 workspace = 0; // _NET_WM_DESKTOP; 0xFFFFFFFF on all
        bool deleteProtocol = false;
        double alpha = 1.0;
        quint32 transientFor = 0;
    };

    struct State
    {
        std::vector<Window> windows; // front to back
        quint32 active = 0;
        quint32 currentDesktop = 0;
        QRect workArea;
        QRect root;
        QList<QRect> struts; // screen edges the docks keep for themselves
        // Clients of the read before that this one found destroyed: whatever has their ids later
        // is another window.
        QList<quint32> destroyed;
    };

    struct Atoms;

    static constexpr int titleLimit = 1024;

    // Why no X display can be asked for (DISPLAY unset, a Wayland session without X); empty when
    // one is named.
    static QString displayMissing();
    // Opens the display named (DISPLAY when empty): nullptr, with the reason in *why, when it
    // cannot be opened or its window manager does not announce itself as EWMH asks.
    static std::unique_ptr<X11WindowList> open(QString *why, const QByteArray &display = {});
    ~X11WindowList();
    X11WindowList(const X11WindowList &) = delete;
    X11WindowList &operator=(const X11WindowList &) = delete;

    // The clients the caller heard nothing of since the last read, neither of their properties nor
    // of their place (their frame's and their own configure, map and unmap events): listed as that
    // read found them, with no request at all.
    struct Unmoved
    {
        QSet<quint32> clients;
        // Called once every answer is in: the server sent the events it made before answering
        // ahead of the answers, so those are in too. Which of `kept` they name, asked for their
        // place after all.
        std::function<QSet<quint32>(const QSet<quint32> &kept)> namedMeanwhile;
    };

    // Everything read again from the server, front to back as the server stacks the frames. The
    // windows expected among the clients (the last read's, those new since; an id given twice is
    // asked once) are asked for with the root, in the same round trip. The clients in `unchanged`
    // that the last read listed keep the properties it read (the caller hears of their changes):
    // only their place is asked, unless `unmoved` lists them too.
    State read(const QList<quint32> &expected = {}, const QSet<quint32> &unchanged = {},
               const Unmoved &unmoved = {});
    // How many times read() ran (what a burst of changes costs).
    int readCount() const { return m_reads; }
    // How many times a read asked a window for its properties: a client (the others only for
    // their place), or a window asked ahead that turned out not to be one.
    int propertyReads() const { return m_propertyReads; }
    // How many times a read asked a window where it is (with its properties, or alone).
    int placeReads() const { return m_placeReads; }
    // Whether a batch's answers are read after one sleep for about the time the server takes to
    // make them (one wake-up, for a reader in the background) or as they come (for a print whose
    // user waits: on a loaded machine the sleep's end waits for a turn on a processor too).
    void setGatherAnswers(bool on) { m_gather = on; }
    // Each client is asked for these events (a mask of XCB_EVENT_MASK_*) in the batch that first
    // asks its properties, ahead of them: no change between the answers and the asking goes
    // unheard, and a new window is not read whole a second time for want of it.
    void setClientEvents(uint32_t mask) { m_clientEvents = mask; }
    // The clients of the last read that were asked for those events, before their properties.
    const QSet<quint32> &clientsHeard() const { return m_heard; }
    // A window gone: an id given again to another window is asked for the events again.
    void forgetHeard(quint32 id) { m_heard.remove(id); }

    XcbConnection &connection() const { return *m_x; }
    Atoms &atoms() const { return *m_atoms; }
    QString windowManagerName() const { return m_wmName; }
    // The window manager's check window as last read (_NET_SUPPORTING_WM_CHECK); 0 without one.
    // A window manager that replaces another on the same display may be given the same id.
    quint32 windowManagerCheck() const { return m_wmCheck; }
    // Reads again which window manager announces itself (its check window, name and supported
    // atoms); false when none does.
    bool readWindowManager();
    // Each client's frame (the window manager's child of the root), as far as it is known;
    // forget them when windows are reparented or destroyed.
    QHash<quint32, quint32> &frames() const { return m_frames; }

private:
    struct RootRequests
    {
        static constexpr int count = 6;
        xcb_get_property_cookie_t stacking, list, active, desktop, work;
        xcb_get_geometry_cookie_t geometry;
    };
    struct ClientRequests;
    struct ClientReplies;
    // A client as it was last read: what a read that asks only its place, or nothing, keeps.
    struct Known
    {
        Window window;                    // its place too, as last asked
        std::optional<quint32> workspace; // _NET_WM_DESKTOP, unset without one
        QList<quint32> strut;             // the dock's edges as published
        int read = 0;                     // the read that last listed it
    };

    X11WindowList();
    bool connectTo(const QByteArray &display, QString *why);
    RootRequests askRoot() const;
    // Sends what was asked and, when gathering, gives the server the time it takes to answer
    // `requests` of them.
    void awaitAnswers(int requests) const;
    // About what the server takes per request while other clients keep it busy, and the longest
    // sleep for one batch (a read of many windows reads the rest as it comes).
    // Measured while other programs' windows come and go on a loaded machine: at 10 µs most
    // batches were still incomplete after the sleep, and the wait for the rest woke the main
    // thread a second time; at 50 µs one sleep mostly covers the batch.
    static constexpr int answerMicros = 50;
    static constexpr int maxAwaitMicros = 3000;
    // Sleeps of twice the last one (up to that time) while the batch is not answered whole.
    static constexpr int extraPauses = 3;
    // Rounds of asking the clients kept after all, should moves go on meanwhile: whatever moves
    // after them is heard, and read, next time.
    static constexpr int maxRoundsAfter = 3;
    // The root's part of the state; the clients, front to back as published.
    QList<quint32> readRoot(const RootRequests &requests, State &state) const;
    // Its properties and place; only its place when `placeOnly`.
    ClientRequests askClient(quint32 id, bool placeOnly) const;
    // Its properties and place, asked for the events set first when they are asked the first time.
    ClientRequests askClientHeard(quint32 id, bool placeOnly);
    // The client as read (a dock's struts too) goes into m_known, stamped with this read; one
    // that went away meanwhile keeps the stamp of the read before.
    void readClient(quint32 id, const ClientRequests &requests, State &state);
    // A client of the last read, not asked again: as that read found it, stamped with this one.
    void keptClient(quint32 id, const State &state);
    // Front to back as the server stacks the windows' frames (the root's tree, and the first step
    // up from some windows, asked before).
    void orderByServerStacking(QList<quint32> &ids, xcb_query_tree_cookie_t rootTree,
                               const QHash<quint32, xcb_query_tree_cookie_t> &preAsked) const;

    std::unique_ptr<XcbConnection> m_x;
    std::unique_ptr<Atoms> m_atoms;
    std::unique_ptr<X11CompoundText> m_compoundText; // older clients' titles (WM_NAME)
    QString m_wmName;
    quint32 m_wmCheck = 0;
    bool m_resExtension = false;
    int m_reads = 0;
    int m_propertyReads = 0;
    int m_placeReads = 0;
    bool m_gather = false;
    // How long the server took to answer the last batch that outlasted the first sleep (halved at
    // each batch answered within it).
    mutable int m_slowMicros = 0;
    uint32_t m_clientEvents = 0;
    // The last read's clients, updated in place: a table built anew at each read is a large block
    // allocated and freed at every change of the desktop.
    QHash<quint32, Known> m_known;
    QSet<quint32> m_heard; // clients asked for m_clientEvents
    struct Requests;
    std::unique_ptr<Requests> m_requests;     // one read's, its table kept from read to read
    mutable QHash<quint32, quint32> m_frames; // client → the window manager's frame
};
