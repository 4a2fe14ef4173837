#include "shell/AppCore.h"

#include "app/AppState.h"
#include "app/HotKeys.h"
#include "app/ShortcutStore.h"
#include "platform/Defaults.h"
#include "platform/HotKeyRegistrar.h"

namespace AppCore {

HotKeys &hotKeys()
{
    // Built after main chose the desktop, so the registrar is the session's.
    static HotKeys *const keys = new HotKeys(HotKeyRegistrar::system());
    return *keys;
}

ShortcutStore &shortcuts()
{
    // Never without its state: the state answers which module is on.
    return state().shortcuts();
}

AppState &state()
{
    // Built after the application object moved the former preferences over and settled the
    // standard defaults.
    static AppState *const made = new AppState(*new ShortcutStore(Defaults::standard(), hotKeys()));
    return *made;
}

} // namespace AppCore
