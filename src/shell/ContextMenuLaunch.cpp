#include "shell/ContextMenuLaunch.h"

#include "contextmenu/ContextMenuCommandLine.h"
#include "contextmenu/ContextMenuConfigStore.h"
#include "platform/Defaults.h"
#include "platform/FileSystem.h"
#include "platform/InstalledApps.h"
#include "platform/LibraryMigration.h"
#include "shared/AppIdentity.h"
#include "shared/PrefsMigration.h"

#include <cstdlib>

namespace ContextMenuLaunch {

void runIfRequested(bool preferencesReady)
{
    if (!ContextMenuCommandLine::isRequested())
        return;
    if (!preferencesReady) {
        // The registered file managers are kept in the application's own domain: the one the
        // windowed program reads, with the former files and domain moved over first, as there.
        Defaults::setStandardDomain(AppIdentity::bundleID());
        LibraryMigration::run({AppIdentity::bundleID(), AppIdentity::legacyDefaultsDomain});
        PrefsMigration::migrate(Defaults::standard(), AppIdentity::legacyDefaultsDomain);
    }
    const InstalledApps apps;
    ContextMenuConfigStore store(FileSystem::homeFolder(), apps, Defaults::standard());
    std::exit(ContextMenuCommandLine::run(store));
}

} // namespace ContextMenuLaunch
