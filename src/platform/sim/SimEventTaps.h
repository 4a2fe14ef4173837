#pragma once

#include "platform/EventTaps.h"

#include <QList>

#include <map>
#include <vector>

// The session's event stream in memory: inject() plays an event through the taps, head first,
// and records what reached the applications. Global monitors then see it unless it is addressed
// to this program (its target process is ownPid()). Event times are read from Dispatch's clock.
class SimEventTaps final : public SessionEventStream
{
    Q_OBJECT

public:
    explicit SimEventTaps(QObject *parent = nullptr);
    ~SimEventTaps() override;

    // Plays one event; returns what the applications received (nothing when a tap dropped it).
    // The held modifiers follow the event's flags.
    std::optional<SessionEvent> inject(const SessionEvent &event);
    std::optional<SessionEvent> keyDown(quint32 keyCode, quint64 flags = 0);
    std::optional<SessionEvent> keyUp(quint32 keyCode, quint64 flags = 0);
    std::optional<SessionEvent> flagsChanged(quint64 flags);

    // The modifiers held without an event saying so (a quick press and release).
    void setFlags(quint64 flags) { m_flags = flags; }
    void setTapCreationFails(bool fails) { m_creationFails = fails; }
    // Left mouse button events at the pointer; `targetPid` is the application they go to.
    std::optional<SessionEvent> leftMouseDragged(qint32 targetPid = 0)
    {
        return leftMouse(SessionEvent::leftMouseDragged, targetPid);
    }
    std::optional<SessionEvent> leftMouseUp(qint32 targetPid = 0) { return leftMouse(SessionEvent::leftMouseUp, targetPid); }
    void setOwnPid(qint32 pid) { m_ownPid = pid; }
    qint32 ownPid() const { return m_ownPid; }
    int liveMonitors() const { return int(m_monitors.size()); }
    // The system switches a tap off because its callback was too slow; the callback hears of it
    // with the next event.
    void disableByTimeout(const std::shared_ptr<EventTap> &tap);
    void disableAllByTimeout();

    // Taps created and not yet invalidated.
    int liveTaps() const;
    int tapsCreated() const { return m_created; }
    const QList<SessionEvent> &delivered() const { return m_delivered; }
    void clearDelivered() { m_delivered.clear(); }

    std::shared_ptr<EventTap> createTap(int location, int placement, int options, quint64 eventsOfInterest,
                                        Callback callback) override;
    quint64 flagsState(int stateID) const override;
    void post(const SessionEvent &event, int location) override;
    std::shared_ptr<EventMonitor> addGlobalMonitor(quint64 mask, MonitorHandler handler) override;
    double secondsSinceLastEventType(int stateID, quint32 type) const override;

private:
    class Tap;
    friend class Tap;
    class Monitor;
    friend class Monitor;

    std::optional<SessionEvent> leftMouse(quint32 type, qint32 targetPid);

    std::vector<Monitor *> m_monitors;
    std::map<quint32, double> m_lastEventTime;
    qint32 m_ownPid;

    std::vector<Tap *> m_taps; // head first
    quint64 m_flags = 0;
    bool m_creationFails = false;
    int m_created = 0;
    QList<SessionEvent> m_delivered;
};
