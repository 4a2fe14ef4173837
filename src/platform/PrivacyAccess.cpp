#include "platform/PrivacyAccess.h"

#include "platform/AccessibilityTrust.h"

#include <array>
#include <atomic>

namespace {

constexpr int kPrivacyResourceCount = 6;

std::atomic<bool> g_privacyListenEvent{false};
std::atomic<bool> g_privacyTapsRefused{false};
std::atomic<int> g_privacyProbes{0};
std::array<std::atomic<int>, kPrivacyResourceCount> g_privacyStatus{};

std::atomic<int> &privacyStatusSlot(PrivacyAccess::Resource resource)
{
    return g_privacyStatus[static_cast<size_t>(resource) % kPrivacyResourceCount];
}

} // namespace

namespace PrivacyAccess {

bool listenEventGranted()
{
    return g_privacyListenEvent.load();
}

int authorizationStatus(Resource resource)
{
    return privacyStatusSlot(resource).load();
}

bool probeEventTap()
{
    ++g_privacyProbes;
    return AccessibilityTrust::isTrusted() && !g_privacyTapsRefused.load();
}

int probeCount()
{
    return g_privacyProbes.load();
}

void setListenEventGranted(bool granted)
{
    g_privacyListenEvent.store(granted);
}

void setAuthorizationStatus(Resource resource, int raw)
{
    privacyStatusSlot(resource).store(raw);
}

void setEventTapsRefused(bool refused)
{
    g_privacyTapsRefused.store(refused);
}

void reset()
{
    g_privacyListenEvent.store(false);
    g_privacyTapsRefused.store(false);
    g_privacyProbes.store(0);
    for (auto &slot : g_privacyStatus)
        slot.store(0);
}

} // namespace PrivacyAccess
