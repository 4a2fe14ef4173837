#pragma once

class Desktop;
class Dialogs;
class FileOps;
class FilesClipboard;
class FilesSettings;
class FilesUndo;
class FilesWindows;
class NotificationCenter;
class Pasteboard;
class QuickAccessStore;
class ThumbnailCache;
class VolumeStore;
class Workspace;

// What a file-manager window reaches outside itself: the registry it opens windows through, the
// settings, the file operations and the clipboard, the stores its sidebar and icons show, and the
// system's facilities. The
// registry composes it from what it was built with when it opens a window and hands it down;
// nothing below reaches for a process-wide instance, so a test can hand a window its own.
struct FilesServices
{
    FilesWindows &windows;
    FilesSettings &settings;
    FileOps &fileOps;
    FilesClipboard &clipboard;
    FilesUndo &undo;
    QuickAccessStore &quickAccess;
    VolumeStore &volumes;
    ThumbnailCache &thumbnails;
    Desktop &desktop;
    Workspace &workspace;
    Dialogs &dialogs;
    Pasteboard &pasteboard;
    NotificationCenter &notifications;
};
