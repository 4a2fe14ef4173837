#include "platform/AccessibilityTrust.h"

#include <atomic>

namespace {

std::atomic<bool> g_trusted{true};
std::atomic<int> g_prompts{0};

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
}

} // namespace AccessibilityTrust
