#pragma once

#include "files/engine/FileOps.h"
#include "files/engine/FilesClipboard.h"
#include "files/engine/FilesSettings.h"
#include "files/engine/FilesUndo.h"
#include "files/engine/ThumbnailCache.h"
#include "files/engine/Places.h"
#include "files/engine/TransferCenter.h"
#include "files/engine/VolumeStore.h"

class Defaults;
class Dialogs;
class NotificationCenter;
class Pasteboard;
class ThumbnailGenerator;

// The file manager's engine, one per program: its settings, its operations, their transfers and
// undo history, the clipboard, the volumes, the pinned folders and the thumbnails. The shell
// builds it once over the program's settings, pasteboard and notification center and hands its
// parts down; a test builds its own with its own facilities. Main thread.
class FilesEngine
{
public:
    FilesEngine(Dialogs &dialogs, ThumbnailGenerator &thumbnails, Defaults &defaults, Pasteboard &pasteboard,
                NotificationCenter &notifications);

    FilesSettings &settings() { return m_settings; }
    NotificationCenter &notifications() { return m_settings.notifications(); }
    Pasteboard &pasteboard() { return m_pasteboard; }
    FilesClipboard &clipboard() { return m_clipboard; }
    FileOps &fileOps() { return m_ops; }
    TransferCenter &transfers() { return m_transfers; }
    FilesUndo &undo() { return m_undo; }
    VolumeStore &volumes() { return m_volumes; }
    QuickAccessStore &quickAccess() { return m_quickAccess; }
    ThumbnailCache &thumbnails() { return m_thumbnails; }

private:
    // Before the pinned folders, which read the settings when they are built.
    FilesSettings m_settings;
    Pasteboard &m_pasteboard;
    FilesClipboard m_clipboard;
    // The operations, the transfers and the undo history reach one another; each only keeps the
    // others' references while they are built, so the order below is free.
    FileOps m_ops;
    TransferCenter m_transfers;
    FilesUndo m_undo;
    VolumeStore m_volumes;
    QuickAccessStore m_quickAccess;
    ThumbnailCache m_thumbnails;
};
