#pragma once

class PermissionHealth;
class StartupStore;

// The stores of the executable's prints, built at their first use on what a run on Qt Core alone
// has: the installed applications as the file system holds them, the session's event stream, and
// a desktop known without the window libraries (see CoreStores.cpp).
namespace CoreStores {

StartupStore &startup();
PermissionHealth &health();

} // namespace CoreStores
