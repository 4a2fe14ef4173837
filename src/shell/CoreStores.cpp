#include "shell/CoreStores.h"

#include "doctor/DoctorStore.h"
#include "env/EnvStore.h"
#include "sdk/SdkStore.h"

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

} // namespace CoreStores
