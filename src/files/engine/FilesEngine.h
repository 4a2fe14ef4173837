#pragma once

#include "files/engine/FileOps.h"
#include "files/engine/FilesUndo.h"
#include "files/engine/IconCache.h"
#include "files/engine/Places.h"
#include "files/engine/TransferCenter.h"
#include "files/engine/VolumeStore.h"

class Dialogs;
class ThumbnailGenerator;

// The file manager's engine, one per program: its operations, their transfers and undo history,
// the volumes, the pinned folders and the thumbnails. The shell builds it once and hands its
// parts down; a test builds its own with its own facilities. Main thread.
class FilesEngine
{
public:
    FilesEngine(Dialogs &dialogs, ThumbnailGenerator &thumbnails);

    FileOps &fileOps() { return m_ops; }
    TransferCenter &transfers() { return m_transfers; }
    FilesUndo &undo() { return m_undo; }
    VolumeStore &volumes() { return m_volumes; }
    QuickAccessStore &quickAccess() { return m_quickAccess; }
    ThumbnailCache &thumbnails() { return m_thumbnails; }

private:
    // The operations, the transfers and the undo history reach one another; each only keeps the
    // others' references while they are built, so the order below is free.
    FileOps m_ops;
    TransferCenter m_transfers;
    FilesUndo m_undo;
    VolumeStore m_volumes;
    QuickAccessStore m_quickAccess;
    ThumbnailCache m_thumbnails;
};
