#pragma once

#include <QObject>

// The system checks of the developer environment, one per process.
class DoctorStore : public QObject
{
    Q_OBJECT

public:
    static DoctorStore &shared();

    // Runs every check unless the last run finished less than a minute ago.
    void refreshIfStale();

private:
    DoctorStore() = default;
};
