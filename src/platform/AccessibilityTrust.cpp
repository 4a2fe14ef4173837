#include "platform/AccessibilityTrust.h"

#include <atomic>

namespace {

std::atomic<bool> g_trusted{true};
std::atomic<int> g_prompts{0};
std::atomic<bool> g_permissionExists{false};

} // namespace

namespace AccessibilityTrust {

bool isTrusted()
{
    return g_trusted.load();
}

bool requestWithPrompt()
{
    ++g_prompts;
    return g_trusted.load();
}

bool permissionExists()
{
    return g_permissionExists.load();
}

void setPermissionExists(bool exists)
{
    g_permissionExists.store(exists);
}

int promptCount()
{
    return g_prompts.load();
}

void setTrusted(bool trusted)
{
    g_trusted.store(trusted);
}

void reset()
{
    g_trusted.store(true);
    g_prompts.store(0);
    g_permissionExists.store(false);
}

} // namespace AccessibilityTrust
