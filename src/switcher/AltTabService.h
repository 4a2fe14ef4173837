#pragma once

#include <QObject>
#include <QSet>
#include <QString>

// The window switcher's service, one per process.
class AltTabService : public QObject
{
    Q_OBJECT

public:
    static AltTabService &shared();

    // Switches the switcher on or off with the module and registers or unregisters its hot keys;
    // the ids of hot keys the system refused are added to `unavailable`.
    void apply(bool enabled, QSet<QString> &unavailable);

private:
    AltTabService() = default;
};
