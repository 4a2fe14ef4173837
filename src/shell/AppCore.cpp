#include "shell/AppCore.h"

#include "app/AppState.h"
#include "app/HotKeys.h"
#include "app/ShortcutStore.h"

namespace AppCore {

HotKeys &hotKeys()
{
    static HotKeys *const keys = new HotKeys;
    return *keys;
}

ShortcutStore &shortcuts()
{
    // Never without its state: the state answers which module is on.
    return state().shortcuts();
}

AppState &state()
{
    static AppState *const made = new AppState(*new ShortcutStore(nullptr, hotKeys()));
    return *made;
}

} // namespace AppCore
