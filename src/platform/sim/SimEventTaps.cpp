#include "platform/sim/SimEventTaps.h"

#include "platform/Dispatch.h"
#include "platform/EventTapState.h"

#include <algorithm>

#include <unistd.h>

class SimEventTaps::Tap final : public EventTapState, public std::enable_shared_from_this<SimEventTaps::Tap>
{
public:
    Tap(SimEventTaps *stream, int options, quint64 mask, Callback callback)
        : EventTapState(options == SessionEventStream::tapOptionListenOnly, mask, std::move(callback))
        , stream(stream)
    {
    }
    ~Tap() override { detach(); }

    void enable(bool on) override { enabled = on; }
    void detach() override
    {
        if (!stream)
            return;
        auto &taps = stream->m_taps;
        taps.erase(std::remove(taps.begin(), taps.end(), this), taps.end());
        stream = nullptr;
    }

    SimEventTaps *stream;
    std::optional<quint32> pendingNotice;
};

class SimEventTaps::Monitor final : public EventMonitor
{
public:
    Monitor(SimEventTaps *stream, quint64 mask, MonitorHandler handler)
        : stream(stream)
        , mask(mask)
        , handler(std::move(handler))
    {
        stream->m_monitors.push_back(this);
    }
    ~Monitor() override { remove(); }

    void remove() override
    {
        if (!stream)
            return;
        auto &monitors = stream->m_monitors;
        monitors.erase(std::remove(monitors.begin(), monitors.end(), this), monitors.end());
        stream = nullptr;
    }
    bool isInstalled() const override { return stream != nullptr; }

    SimEventTaps *stream;
    quint64 mask;
    MonitorHandler handler;
};

SimEventTaps::SimEventTaps(QObject *parent)
    : SessionEventStream(parent)
    , m_ownPid(qint32(::getpid()))
{
}

SimEventTaps::~SimEventTaps()
{
    for (Tap *tap : m_taps)
        tap->stream = nullptr;
    for (Monitor *monitor : m_monitors)
        monitor->stream = nullptr;
}

std::shared_ptr<EventMonitor> SimEventTaps::addGlobalMonitor(quint64 mask, MonitorHandler handler)
{
    return std::make_shared<Monitor>(this, mask, std::move(handler));
}

double SimEventTaps::secondsSinceLastEventType(int stateID, quint32 type) const
{
    Q_UNUSED(stateID);
    const auto it = m_lastEventTime.find(type);
    if (it == m_lastEventTime.end())
        return 1e9;
    return Dispatch::now() - it->second;
}

std::optional<SessionEvent> SimEventTaps::leftMouse(quint32 type, qint32 targetPid)
{
    SessionEvent event;
    event.type = type;
    event.flags = m_flags;
    event.setIntegerValue(SessionEvent::eventTargetUnixProcessID, targetPid);
    return inject(event);
}

std::shared_ptr<EventTap> SimEventTaps::createTap(int location, int placement, int options,
                                                  quint64 eventsOfInterest, Callback callback)
{
    Q_UNUSED(location);
    if (m_creationFails)
        return nullptr;
    ++m_created;
    auto tap = std::make_shared<Tap>(this, options, eventsOfInterest, std::move(callback));
    if (placement == headInsertEventTap)
        m_taps.insert(m_taps.begin(), tap.get());
    else
        m_taps.push_back(tap.get());
    return tap;
}

quint64 SimEventTaps::flagsState(int stateID) const
{
    Q_UNUSED(stateID);
    return m_flags;
}

void SimEventTaps::post(const SessionEvent &event, int location)
{
    Q_UNUSED(location);
    inject(event);
}

void SimEventTaps::disableByTimeout(const std::shared_ptr<EventTap> &tap)
{
    auto *sim = dynamic_cast<Tap *>(tap.get());
    if (!sim)
        return;
    sim->enabled = false;
    sim->pendingNotice = SessionEvent::tapDisabledByTimeout;
}

void SimEventTaps::disableAllByTimeout()
{
    for (Tap *tap : m_taps) {
        tap->enabled = false;
        tap->pendingNotice = SessionEvent::tapDisabledByTimeout;
    }
}

std::optional<SessionEvent> SimEventTaps::inject(const SessionEvent &event)
{
    if (event.type == SessionEvent::keyDown || event.type == SessionEvent::keyUp
        || event.type == SessionEvent::flagsChanged)
        m_flags = event.flags;
    m_lastEventTime[event.type] = Dispatch::now();
    SessionEvent current = event;
    // A callback may create, invalidate or release taps, its own included. Walk weak references
    // taken before the first callback: a tap released meanwhile is skipped (a new tap may have
    // its address by then), and the one whose callback runs is kept alive until it returns.
    std::vector<std::weak_ptr<Tap>> snapshot;
    snapshot.reserve(m_taps.size());
    for (Tap *tap : m_taps)
        snapshot.push_back(tap->weak_from_this());
    for (const std::weak_ptr<Tap> &weak : snapshot) {
        const std::shared_ptr<Tap> tap = weak.lock();
        if (!tap || std::find(m_taps.begin(), m_taps.end(), tap.get()) == m_taps.end() || !tap->scheduled)
            continue;
        if (tap->pendingNotice) {
            const quint32 notice = *tap->pendingNotice;
            tap->pendingNotice.reset();
            if (tap->callback)
                tap->callback(notice, current);
            if (std::find(m_taps.begin(), m_taps.end(), tap.get()) == m_taps.end())
                continue;
        }
        if (!tap->enabled || !(tap->mask & maskBit(current.type)) || !tap->callback)
            continue;
        std::optional<SessionEvent> result = tap->callback(current.type, current);
        if (tap->listenOnly)
            continue;
        if (!result)
            return std::nullopt;
        current = *result;
    }
    m_delivered.append(current);
    if (current.integerValue(SessionEvent::eventTargetUnixProcessID) != m_ownPid) {
        const std::vector<Monitor *> monitors = m_monitors;
        for (Monitor *monitor : monitors) {
            if (std::find(m_monitors.begin(), m_monitors.end(), monitor) == m_monitors.end())
                continue;
            if ((monitor->mask & maskBit(current.type)) && monitor->handler)
                monitor->handler(current);
        }
    }
    return current;
}

std::optional<SessionEvent> SimEventTaps::keyDown(quint32 keyCode, quint64 flags)
{
    return inject(SessionEvent::key(SessionEvent::keyDown, keyCode, flags));
}

std::optional<SessionEvent> SimEventTaps::keyUp(quint32 keyCode, quint64 flags)
{
    return inject(SessionEvent::key(SessionEvent::keyUp, keyCode, flags));
}

std::optional<SessionEvent> SimEventTaps::flagsChanged(quint64 flags)
{
    SessionEvent event;
    event.type = SessionEvent::flagsChanged;
    event.flags = flags;
    return inject(event);
}

int SimEventTaps::liveTaps() const
{
    return int(m_taps.size());
}
