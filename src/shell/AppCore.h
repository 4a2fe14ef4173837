#pragma once

class AppState;
class HotKeys;
class ShortcutStore;

// The application's core, one of each per process, composed here and handed on by the shell:
// the hot keys, the shortcut table that registers them and the state that switches the modules.
namespace AppCore {

HotKeys &hotKeys();
ShortcutStore &shortcuts();
// The shortcut table comes with its state, which answers its questions (which module is on,
// the re-apply after a change).
AppState &state();

} // namespace AppCore
