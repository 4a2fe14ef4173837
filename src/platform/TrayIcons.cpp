#include "platform/TrayIcons.h"

#include "platform/x11/X11Desktop.h"

namespace TrayIcons {

QSet<qint32> owners(const Desktop &desktop)
{
    if (const auto *x11 = dynamic_cast<const X11Desktop *>(&desktop))
        return x11->trayIconOwners();
    return {};
}

} // namespace TrayIcons
