#include "winkeys/WinKeysService.h"

WinKeysService &WinKeysService::shared()
{
    static WinKeysService *service = new WinKeysService;
    return *service;
}

void WinKeysService::setWanted(bool wanted)
{
    // No shortcut remapping until the keyboard service is built.
    Q_UNUSED(wanted)
}
