#pragma once

#include <QObject>

// The user's environment variables and PATH additions, one per process.
class EnvStore : public QObject
{
    Q_OBJECT

public:
    static EnvStore &shared();

    // At launch: moves the environment LaunchAgent from its former label when it still exists.
    static void migrateLegacyAgentAtLaunch();

private:
    EnvStore() = default;
};
