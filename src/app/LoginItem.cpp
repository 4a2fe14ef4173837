#include "app/LoginItem.h"

#include "platform/Log.h"
#include "platform/MainAppService.h"
#include "shared/AppIdentity.h"

namespace LoginItem {

bool isEnabled()
{
    return MainAppService::status(AppIdentity::appBundleID) == MainAppService::Status::enabled;
}

bool set(bool enabled)
{
    const auto error = enabled
                           ? MainAppService::registerApp(AppIdentity::appBundleID, AppIdentity::productName)
                           : MainAppService::unregisterApp(AppIdentity::appBundleID);
    if (error) {
        Log::error(QStringLiteral("app"), QStringLiteral("Tessaran girişte başlat hatası: ") + *error);
        return false;
    }
    return true;
}

} // namespace LoginItem
