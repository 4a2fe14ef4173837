#include "switcher/AltTabService.h"

AltTabService &AltTabService::shared()
{
    static AltTabService *service = new AltTabService;
    return *service;
}

void AltTabService::apply(bool enabled, QSet<QString> &unavailable)
{
    // The switcher is not built yet: nothing to start and no hot key to register.
    Q_UNUSED(enabled)
    Q_UNUSED(unavailable)
}
