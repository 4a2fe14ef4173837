#pragma once

#include <QObject>

// Windows keyboard layouts and Windows-style shortcuts, one per process.
class WinKeysService : public QObject
{
    Q_OBJECT

public:
    static WinKeysService &shared();

    // Module "keys" on or off.
    void setWanted(bool wanted);

private:
    WinKeysService() = default;
};
