#include "platform/EventTaps.h"

#include "platform/sim/SimEventTaps.h"

#include <atomic>

namespace {
std::atomic<SessionEventStream *> g_installedEventStream{nullptr};
} // namespace

// The one stream the shell asks for: the session's once the desktop chose X11, else a quiet one.
SessionEventStream &SessionEventStream::shared()
{
    if (SessionEventStream *installed = g_installedEventStream.load())
        return *installed;
    static SimEventTaps *const quiet = new SimEventTaps;
    return *quiet;
}

void SessionEventStream::setShared(SessionEventStream *stream)
{
    g_installedEventStream.store(stream);
}

std::shared_ptr<EventMonitor> SessionEventStream::addGlobalMonitor(quint64 mask, MonitorHandler handler)
{
    Q_UNUSED(mask);
    Q_UNUSED(handler);
    return nullptr;
}

double SessionEventStream::secondsSinceLastEventType(int stateID, quint32 type) const
{
    Q_UNUSED(stateID);
    Q_UNUSED(type);
    return 1e9;
}
