#pragma once

#include "files/engine/FileUndoRecord.h"
#include "platform/UndoManager.h"

// The one undo history of all file operations, 30 levels deep. Main thread.
namespace FilesUndo {

inline constexpr int levels = 30;

UndoManager &manager();
// Registers the record's undo under its title.
void registerRecord(const FileUndoRecord &record);
// Performs the inverse of the record and registers the inverse of what succeeded.
void replay(const FileUndoRecord &record);
// A fresh history (tests).
void reset();

} // namespace FilesUndo
