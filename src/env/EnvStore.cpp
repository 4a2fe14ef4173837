#include "env/EnvStore.h"

EnvStore &EnvStore::shared()
{
    static EnvStore *store = new EnvStore;
    return *store;
}

void EnvStore::migrateLegacyAgentAtLaunch()
{
    // Nothing to migrate until the environment store is built.
}
