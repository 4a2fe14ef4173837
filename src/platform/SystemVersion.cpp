#include "platform/SystemVersion.h"

#include <atomic>

namespace {
constexpr int kAssumedSystemMajor = 15;
std::atomic<int> g_systemMajor{kAssumedSystemMajor};
} // namespace

namespace SystemVersion {

int major()
{
    return g_systemMajor.load();
}

void setMajor(int version)
{
    g_systemMajor.store(version);
}

void reset()
{
    g_systemMajor.store(kAssumedSystemMajor);
}

} // namespace SystemVersion
