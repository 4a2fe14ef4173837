#include "files/engine/Places.h"
#include "files/engine/TransferJob.h"

// Named as the sidebar names the folder: the file manager's places are no part of the engine
// that a command-line copy runs.
QString TransferJob::destinationText(const VolumeStore &volumes, const Workspace &workspace) const
{
    return QStringLiteral("Hedef: ") + Places::displayName(destination, volumes, workspace);
}
