#include "shared/AppDisplayName.h"

namespace AppDisplayName {

QString fromBundleName(const QString &displayName)
{
    static const QLatin1String extension(".app");
    // A name that is only the extension stays, so nothing shows as an empty name.
    if (displayName.endsWith(extension) && displayName.size() > extension.size())
        return displayName.chopped(extension.size());
    return displayName;
}

} // namespace AppDisplayName
