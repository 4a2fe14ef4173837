#include "shell/CoreStores.h"

#include "permissions/PermissionHealth.h"
#include "platform/DesktopFacts.h"
#include "platform/EventTaps.h"
#include "platform/InstalledApps.h"
#include "platform/ProcessTable.h"
#include "taskmanager/StartupStore.h"

namespace {

// The desktop as a print sees it. Any X11 client may read the screen, and the simulated desktop
// allows it until a test says otherwise, so capture is granted; the old login items, the only
// question about running applications, are read by the page alone.
class PrintDesktop final : public DesktopFacts
{
public:
    bool preflightScreenCaptureAccess() const override { return true; }
    std::optional<qint32> runningApplicationAt(const QString &) const override { return std::nullopt; }
};

PrintDesktop &desktop()
{
    static PrintDesktop *const made = new PrintDesktop;
    return *made;
}

} // namespace

namespace CoreStores {

StartupStore &startup()
{
    static InstalledApps *const apps = new InstalledApps;
    static StartupStore *const store = new StartupStore(*apps, desktop(), ProcessTable::shared());
    return *store;
}

PermissionHealth &health()
{
    static PermissionHealth *const made = new PermissionHealth(desktop(), SessionEventStream::shared());
    return *made;
}

} // namespace CoreStores
