#pragma once

class DoctorStore;
class EnvStore;
class SdkStore;

// The stores that the pages and the Qt-Core prints share, one of each per process, each built
// at its first use: a print builds only the store it prints.
namespace CoreStores {

// For the home of "--env-home" (a dry run) or the user's own.
EnvStore &env();
SdkStore &sdk();
DoctorStore &doctor();

} // namespace CoreStores
