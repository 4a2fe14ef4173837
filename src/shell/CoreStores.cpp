#include "shell/CoreStores.h"

#include "doctor/DoctorStore.h"
#include "env/EnvStore.h"
#include "permissions/PermissionHealth.h"
#include "platform/DesktopFacts.h"
#include "platform/EventTaps.h"
#include "platform/InstalledApps.h"
#include "platform/ProcessTable.h"
#include "sdk/SdkStore.h"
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

EnvStore &env()
{
    static EnvStore *const store = EnvStore::forLaunch().release();
    return *store;
}

SdkStore &sdk()
{
    static SdkStore *const store = new SdkStore(env());
    return *store;
}

DoctorStore &doctor()
{
    static DoctorStore *const store = new DoctorStore;
    return *store;
}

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
