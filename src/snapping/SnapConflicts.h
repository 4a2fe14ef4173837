#pragma once

#include "shared/ConflictingPrograms.h"

#include <QList>

// Other window tilers whose running the snapping page reports.
namespace SnapConflicts {
const QList<ConflictingProgram> &knownApps();
} // namespace SnapConflicts
