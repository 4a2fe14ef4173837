#include "shared/AppIdentity.h"

#include "platform/Bundle.h"

namespace AppIdentity {

QString bundleID()
{
    const auto &bundle = Bundle::main();
    if (bundle) {
        const QString id = bundle->identifier();
        if (!id.isEmpty())
            return id;
    }
    return appBundleID;
}

} // namespace AppIdentity
