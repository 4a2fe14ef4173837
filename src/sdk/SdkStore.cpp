#include "sdk/SdkStore.h"

#include "env/EnvStore.h"

SdkStore &SdkStore::shared()
{
    static SdkStore *store = new SdkStore(EnvStore::shared());
    return *store;
}

SdkStore::SdkStore(EnvStore &env, QObject *parent) : QObject(parent), m_env(env) {}
