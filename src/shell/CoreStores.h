#pragma once

class DoctorStore;
class EnvStore;
class PermissionHealth;
class SdkStore;
class StartupStore;

// The stores that the pages and the Qt-Core prints share, one of each per process, each built
// at its first use: a print builds only the store it prints. The startup and health stores of
// the prints stand on what a run on Qt Core alone has: the installed applications as the file
// system holds them, the session's event stream, and a desktop known without the window
// libraries (see CoreStores.cpp).
namespace CoreStores {

// For the home of "--env-home" (a dry run) or the user's own.
EnvStore &env();
SdkStore &sdk();
DoctorStore &doctor();
StartupStore &startup();
PermissionHealth &health();

} // namespace CoreStores
