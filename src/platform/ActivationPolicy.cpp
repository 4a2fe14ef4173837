#include "platform/ActivationPolicy.h"

namespace {
ActivationPolicy::Policy g_activationPolicy = ActivationPolicy::Policy::accessory;
std::function<bool()> g_mainWindowVisibleQuery;
} // namespace

ActivationPolicy::Policy ActivationPolicy::current()
{
    return g_activationPolicy;
}

void ActivationPolicy::set(Policy policy)
{
    g_activationPolicy = policy;
}

bool ActivationPolicy::mainWindowVisible()
{
    return g_mainWindowVisibleQuery ? g_mainWindowVisibleQuery() : false;
}

void ActivationPolicy::setMainWindowVisibleQuery(std::function<bool()> query)
{
    g_mainWindowVisibleQuery = std::move(query);
}
