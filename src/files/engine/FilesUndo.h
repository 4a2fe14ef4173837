#pragma once

#include "files/engine/FileUndoRecord.h"
#include "platform/UndoManager.h"

#include <QObject>
#include <QStringList>

#include <optional>

class FileOps;
class TransferCenter;

// The one undo history of all file operations, 30 levels deep. Main thread.
class FilesUndo
{
public:
    static constexpr int levels = 30;

    // A replay trashes through `ops` (its Trash seam) and moves back across volumes on a job of
    // `transfers`; neither is used before the first replay.
    FilesUndo(FileOps &ops, TransferCenter &transfers);

    UndoManager &manager() { return m_manager; }
    // Registers the record's undo under its title.
    void registerRecord(const FileUndoRecord &record);
    // Performs the inverse of the record and registers the inverse of what succeeded.
    void replay(const FileUndoRecord &record);

private:
    void conclude(const QString &title, const QList<FileUndoRecord::Pair> &redo, const QStringList &errors,
                  std::optional<quint64> ticket);

    FileOps &m_ops;
    TransferCenter &m_transfers;
    UndoManager m_manager{levels};
    QObject m_alive; // a later alert is shown only while this lives
};
