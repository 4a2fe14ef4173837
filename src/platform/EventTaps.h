#pragma once

#include <QMap>
#include <QObject>
#include <functional>
#include <memory>
#include <optional>

// Keyboard and mouse events of the login session and the taps that may look at, change or drop
// them before applications see them. On an X11 session (x11/X11Session.h) listening taps and
// monitors hear the real input, and a tap that drops keys only while it is on holds the keyboard
// for that time; X11 lets no program rewrite other programs' events, so the taps that do (the
// Windows-style key remapping, the mouse's scroll rules) stay on the simulation in
// sim/SimEventTaps.h, which tests and demo flags drive. Everything runs on the main thread.

struct SessionEvent
{
    // Event types, as the session stream numbers them.
    static constexpr quint32 leftMouseDown = 1;
    static constexpr quint32 rightMouseDown = 3;
    static constexpr quint32 otherMouseDown = 25;
    static constexpr quint32 otherMouseUp = 26;
    static constexpr quint32 leftMouseUp = 2;
    static constexpr quint32 leftMouseDragged = 6;
    static constexpr quint32 keyDown = 10;
    static constexpr quint32 keyUp = 11;
    static constexpr quint32 flagsChanged = 12;
    static constexpr quint32 scrollWheel = 22;
    static constexpr quint32 tapDisabledByTimeout = 0xFFFFFFFE;
    static constexpr quint32 tapDisabledByUserInput = 0xFFFFFFFF;

    // Modifier flags.
    static constexpr quint64 maskShift = 0x20000;
    static constexpr quint64 maskControl = 0x40000;
    static constexpr quint64 maskAlternate = 0x80000;
    static constexpr quint64 maskCommand = 0x100000;
    static constexpr quint64 maskAlphaShift = 0x10000; // Caps Lock
    static constexpr quint64 maskNumericPad = 0x200000;
    static constexpr quint64 maskHelp = 0x400000;
    static constexpr quint64 maskSecondaryFn = 0x800000;
    // Device bits: which physical modifier key is down.
    static constexpr quint64 deviceLeftControl = 0x1;
    static constexpr quint64 deviceLeftShift = 0x2;
    static constexpr quint64 deviceRightShift = 0x4;
    static constexpr quint64 deviceLeftCommand = 0x8;
    static constexpr quint64 deviceRightCommand = 0x10;
    static constexpr quint64 deviceLeftAlternate = 0x20;
    static constexpr quint64 deviceRightAlternate = 0x40;
    static constexpr quint64 deviceRightControl = 0x2000;

    // Integer fields.
    static constexpr int keyboardEventKeycode = 9;
    static constexpr int eventSourceUserData = 42;
    // The process the event is addressed to (the application under the pointer or in front).
    static constexpr int eventTargetUnixProcessID = 40;
    static constexpr int mouseEventButtonNumber = 3;
    static constexpr int scrollWheelEventDeltaAxis1 = 11; // lines
    static constexpr int scrollWheelEventDeltaAxis2 = 12;
    static constexpr int eventSourceStateID = 45;
    static constexpr int scrollWheelEventIsContinuous = 88;
    static constexpr int scrollWheelEventScrollPhase = 99;
    static constexpr int scrollWheelEventMomentumPhase = 123;
    // Double fields.
    static constexpr int scrollWheelEventFixedPtDeltaAxis1 = 93;
    static constexpr int scrollWheelEventFixedPtDeltaAxis2 = 94;
    static constexpr int scrollWheelEventPointDeltaAxis1 = 96;
    static constexpr int scrollWheelEventPointDeltaAxis2 = 97;

    // Event source states: the combined session state, or the hardware's (HID system) state.
    static constexpr qint64 combinedSessionState = 0;
    static constexpr qint64 hidSystemState = 1;

    quint32 type = 0;
    quint64 flags = 0;
    QMap<int, qint64> fields;
    QMap<int, double> doubleFields;

    qint64 integerValue(int field) const { return fields.value(field, 0); }
    void setIntegerValue(int field, qint64 value) { fields.insert(field, value); }
    // A field read as a double: its double value, else its integer value.
    double doubleValue(int field) const
    {
        const auto it = doubleFields.constFind(field);
        return it != doubleFields.constEnd() ? *it : double(integerValue(field));
    }
    void setDoubleValue(int field, double value) { doubleFields.insert(field, value); }

    static SessionEvent key(quint32 type, quint32 keyCode, quint64 flags)
    {
        SessionEvent event;
        event.type = type;
        event.flags = flags;
        event.setIntegerValue(keyboardEventKeycode, keyCode);
        return event;
    }

    // A key event made from the hardware's state, as a program posts one (no flags yet).
    static SessionEvent hidStateKey(bool down, quint32 keyCode)
    {
        SessionEvent event = key(down ? keyDown : keyUp, keyCode, 0);
        event.setIntegerValue(eventSourceStateID, hidSystemState);
        return event;
    }

    // A scroll-wheel event in pixel units with two wheels (vertical, horizontal), as a program
    // makes one: pixel and fixed-point deltas carry the values, the line deltas stay 0 and the
    // event counts as continuous.
    static SessionEvent pixelScroll(qint32 wheel1, qint32 wheel2)
    {
        SessionEvent event;
        event.type = scrollWheel;
        event.setIntegerValue(scrollWheelEventIsContinuous, 1);
        event.setDoubleValue(scrollWheelEventPointDeltaAxis1, wheel1);
        event.setDoubleValue(scrollWheelEventPointDeltaAxis2, wheel2);
        event.setDoubleValue(scrollWheelEventFixedPtDeltaAxis1, wheel1);
        event.setDoubleValue(scrollWheelEventFixedPtDeltaAxis2, wheel2);
        return event;
    }

    friend bool operator==(const SessionEvent &, const SessionEvent &) = default;
};

// One tap. It sees the events of its mask while it is enabled and its run-loop source is
// scheduled; the system may switch it off (time-out, user input) and tells its callback so.
class EventTap
{
public:
    virtual ~EventTap() = default;
    virtual void enable(bool on) = 0;
    virtual bool isEnabled() const = 0;
    // The run-loop source in the main run loop's common modes.
    virtual void setScheduled(bool scheduled) = 0;
    virtual void invalidate() = 0;
    virtual bool isValid() const = 0;
};

// A global monitor: a listener to events addressed to other applications, never to this
// program's own windows. It cannot change or drop them.
class EventMonitor
{
public:
    virtual ~EventMonitor() = default;
    virtual void remove() = 0;
    virtual bool isInstalled() const = 0;
};

class SessionEventStream : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // Tap locations, placements and options.
    static constexpr int hidEventTap = 0;
    static constexpr int sessionEventTap = 1;
    static constexpr int headInsertEventTap = 0;
    static constexpr int tailAppendEventTap = 1;
    static constexpr int tapOptionDefault = 0;
    static constexpr int tapOptionListenOnly = 1;
    // A filtering tap that needs to drop keys only while it is on (the switcher's): a session
    // that cannot filter other programs' events serves it by grabbing the keyboard for that time.
    // Elsewhere it is a default tap.
    static constexpr int tapOptionGrabKeyboard = 2;

    static constexpr quint64 maskBit(quint32 type) { return quint64(1) << type; }

    // The callback gets the event type and the event; it returns the event to pass on (changed or
    // not), or nothing to drop it.
    using Callback = std::function<std::optional<SessionEvent>(quint32 type, const SessionEvent &event)>;

    static SessionEventStream &shared();
    static void setShared(SessionEventStream *stream); // not owned; nullptr restores the default

    // nullptr when the tap cannot be created (no permission, or the system refuses).
    virtual std::shared_ptr<EventTap> createTap(int location, int placement, int options,
                                                quint64 eventsOfInterest, Callback callback) = 0;
    // The modifier flags held now (state id 0: the combined session state).
    virtual quint64 flagsState(int stateID) const = 0;
    virtual void post(const SessionEvent &event, int location) = 0;

    using MonitorHandler = std::function<void(const SessionEvent &event)>;
    // Listens to the events of the mask (maskBit of each type) addressed to other applications;
    // nullptr when the system refuses. The monitor stays until removed or released.
    virtual std::shared_ptr<EventMonitor> addGlobalMonitor(quint64 mask, MonitorHandler handler);
    // Seconds since the last event of the type in the session (state id 0: combined state);
    // a very large number when there was none.
    virtual double secondsSinceLastEventType(int stateID, quint32 type) const;
};
