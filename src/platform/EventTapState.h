#pragma once

#include "platform/EventTaps.h"

// What every session's tap keeps and how it ends: its mask and callback, whether it is on,
// scheduled and still valid. Invalidating detaches it from its stream, as releasing it does; each
// stream says in detach() how it lets go of a tap, and calls it from its tap's destructor.
class EventTapState : public EventTap
{
public:
    EventTapState(bool listenOnly, quint64 mask, SessionEventStream::Callback callback)
        : listenOnly(listenOnly)
        , mask(mask)
        , callback(std::move(callback))
    {
    }

    bool isEnabled() const override { return enabled; }
    void setScheduled(bool on) override { scheduled = on; }
    void invalidate() override
    {
        valid = false;
        detach();
    }
    bool isValid() const override { return valid; }
    virtual void detach() = 0;

    const bool listenOnly;
    const quint64 mask;
    SessionEventStream::Callback callback;
    bool enabled = false;
    bool scheduled = false;
    bool valid = true;
};
