#include "platform/EventTaps.h"

#include "platform/sim/SimEventTaps.h"

#include <atomic>

namespace {
std::atomic<SessionEventStream *> g_installedEventStream{nullptr};
} // namespace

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
