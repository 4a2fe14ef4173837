#include "doctor/DoctorStore.h"

DoctorStore &DoctorStore::shared()
{
    static DoctorStore *store = new DoctorStore;
    return *store;
}

void DoctorStore::refreshIfStale()
{
    // No checks until the system checks are built.
}
