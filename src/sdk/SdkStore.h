#pragma once

#include <QObject>

class EnvStore;

// The SDK versions, one store per process, built on the shared environment store.
class SdkStore : public QObject
{
    Q_OBJECT

public:
    static SdkStore &shared();

    explicit SdkStore(EnvStore &env, QObject *parent = nullptr);
    EnvStore &env() const { return m_env; }

private:
    EnvStore &m_env;
};
