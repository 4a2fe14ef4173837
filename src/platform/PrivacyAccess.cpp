#include "platform/PrivacyAccess.h"

#include <array>
#include <atomic>

namespace {

constexpr int kPrivacyResourceCount = 6;

std::atomic<bool> g_privacyListenEventExists{false};
std::atomic<bool> g_privacyListenEvent{false};
std::atomic<int> g_privacyListenRequests{0};
std::array<std::atomic<int>, kPrivacyResourceCount> g_privacyStatus{};

std::atomic<int> &privacyStatusSlot(PrivacyAccess::Resource resource)
{
    return g_privacyStatus[static_cast<size_t>(resource) % kPrivacyResourceCount];
}

} // namespace

namespace PrivacyAccess {

bool listenEventPermissionExists()
{
    return g_privacyListenEventExists.load();
}

void setListenEventPermissionExists(bool exists)
{
    g_privacyListenEventExists.store(exists);
}

bool listenEventGranted()
{
    return g_privacyListenEvent.load();
}

bool requestListenEvent()
{
    ++g_privacyListenRequests;
    return g_privacyListenEvent.load();
}

int listenEventRequests()
{
    return g_privacyListenRequests.load();
}

int authorizationStatus(Resource resource)
{
    return privacyStatusSlot(resource).load();
}

void setListenEventGranted(bool granted)
{
    g_privacyListenEvent.store(granted);
}

void setAuthorizationStatus(Resource resource, int raw)
{
    privacyStatusSlot(resource).store(raw);
}

void reset()
{
    g_privacyListenEventExists.store(false);
    g_privacyListenEvent.store(false);
    g_privacyListenRequests.store(0);
    for (auto &slot : g_privacyStatus)
        slot.store(0);
}

} // namespace PrivacyAccess
