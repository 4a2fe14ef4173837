#pragma once

#include "platform/EventTaps.h"

#include <atomic>
#include <map>
#include <optional>
#include <utility>
#include <mutex>
#include <thread>
#include <vector>

class QTimer;
class X11Input;
#include <xcb/xcb.h>

// The session's input on X11. Listening taps and global monitors hear every key, button, wheel
// and motion of the session from XInput 2 raw events on the root window, with the modifier
// flags of the keys held; flagsState asks XKB. A tap with tapOptionGrabKeyboard holds an active
// keyboard grab while it is on and gets the keys from it (nobody else does); the grab ends when
// the tap is switched off or invalidated, when the program quits or gets SIGTERM, SIGINT or
// SIGHUP, and after ten seconds without a key, so neither a crash nor a hang leaves the keyboard
// grabbed. A grab the server ends on its own (focus lost to the grab-break key) switches the tap
// off too. In both cases the tap hears Escape. Only one such tap at a time: a second is refused.
// Taps that rewrite other programs' events and posted events go to the simulated stream given.
class X11Session final : public SessionEventStream
{
    Q_OBJECT

public:
    X11Session(X11Input &input, SessionEventStream &rewriting, QObject *parent = nullptr);
    ~X11Session() override;

    std::shared_ptr<EventTap> createTap(int location, int placement, int options, quint64 eventsOfInterest,
                                        Callback callback) override;
    quint64 flagsState(int stateID) const override;
    void post(const SessionEvent &event, int location) override;
    std::shared_ptr<EventMonitor> addGlobalMonitor(quint64 mask, MonitorHandler handler) override;
    double secondsSinceLastEventType(int stateID, quint32 type) const override;

    bool keyboardGrabHeld() const { return m_grabHeld.load(); }
    // Seconds without a key after which the grab is let go (10 unless a test says otherwise).
    void setWatchdogSeconds(double seconds) { m_watchdogNs.store(qint64(seconds * 1e9)); }

    // Types one key through XTEST into the focused window, pressing the flags' modifiers around
    // it; false when the server has no XTEST or the keymap lacks the key.
    bool typeKey(int virtualKey, quint64 flags, bool keyDown);

    // The raw-event side as a pure translation, for tests: a raw XInput 2 event → session events.
    std::vector<SessionEvent> translateRaw(const xcb_generic_event_t *event);

private:
    class Tap;
    class Monitor;
    friend class Tap;
    friend class Monitor;

    void handleEvent(const xcb_generic_event_t *event);
    void deliverListen(const SessionEvent &event);
    void deliverGrabbed(const SessionEvent &event);
    bool takeGrab(Tap *tap);
    void releaseGrab(Tap *tap);
    void watchdogFired();
    // The grab ended without our asking (the server's grab-break key, say): the holder hears
    // Escape and is off, as after the watchdog.
    void grabEnded(const QString &why);
    void runWatchdog();
    void wakeWatchdog();
    void noteEvent(quint32 type);
    std::optional<std::pair<int, int>> pointer() const;

    X11Input &m_input;
    SessionEventStream &m_rewriting;
    int m_listener = 0;
    std::vector<Tap *> m_taps;
    std::vector<Monitor *> m_monitors;
    Tap *m_grabTap = nullptr;
    std::map<quint32, qint64> m_lastEventNs;
    quint64 m_heldFlags = 0;
    std::map<quint8, quint64> m_heldModifierKeys;
    quint32 m_buttonsDown = 0;
    // A pointer moved by a warp or an absolute XTEST motion brings no raw motion: while the left
    // button is held, a look at the pointer now and then tells a drag all the same.
    void pollDrag();
    std::optional<std::pair<int, int>> m_lastPointer;
    bool m_rawMotionSinceLook = false;
    QTimer *m_dragPoll = nullptr;

    quint32 m_grabSequence = 0; // of the request that took the grab
    std::atomic<bool> m_grabHeld{false};
    std::atomic<qint64> m_lastKeyNs{0};
    std::atomic<qint64> m_watchdogNs{10'000'000'000};
    std::atomic<bool> m_stopping{false};
    std::atomic<bool> m_quitting{false};
    int m_wakeFd = -1;
    std::thread m_watchdog;
};
