#pragma once

// "--contextmenu-register-print" and "--contextmenu-unregister" on a context-menu store of their
// own, which needs neither windows nor the workspace: the executable runs them on Qt Core alone.
namespace ContextMenuLaunch {

// Nothing without one of the flags; otherwise runs it and ends the process. The windowed program
// has its preferences in place already; the executable alone first finds them as that program
// does.
void runIfRequested(bool preferencesReady);

} // namespace ContextMenuLaunch
