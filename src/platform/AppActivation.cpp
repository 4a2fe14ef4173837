#include "platform/AppActivation.h"

namespace {
AppActivation::Policy g_appActivationPolicy = AppActivation::Policy::accessory;
std::function<bool()> g_mainWindowVisibleQuery;
} // namespace

AppActivation::Policy AppActivation::current()
{
    return g_appActivationPolicy;
}

void AppActivation::set(Policy policy)
{
    g_appActivationPolicy = policy;
}

bool AppActivation::mainWindowVisible()
{
    return g_mainWindowVisibleQuery ? g_mainWindowVisibleQuery() : false;
}

void AppActivation::setMainWindowVisibleQuery(std::function<bool()> query)
{
    g_mainWindowVisibleQuery = std::move(query);
}
