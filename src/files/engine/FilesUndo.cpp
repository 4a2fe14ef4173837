#include "files/engine/FilesUndo.h"

#include "shared/FileErrorText.h"
#include "files/engine/FileOps.h"
#include "platform/Dispatch.h"
#include "platform/FileSystem.h"
#include "platform/Trash.h"

#include <cerrno>

namespace {

UndoManager *g_undoManager = nullptr;

QString fuParent(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash <= 0 ? QStringLiteral("/") : path.left(slash);
}

} // namespace

namespace FilesUndo {

UndoManager &manager()
{
    if (!g_undoManager)
        g_undoManager = new UndoManager(levels);
    return *g_undoManager;
}

void reset()
{
    delete g_undoManager;
    g_undoManager = nullptr;
}

void registerRecord(const FileUndoRecord &record)
{
    manager().registerUndo([record] { replay(record); });
    manager().setActionName(record.title());
}

void replay(const FileUndoRecord &record)
{
    FileOps &ops = FileOps::shared();
    QList<FileUndoRecord::Pair> redo;
    QStringList errors;
    for (const FileUndoRecord::Step &step : record.undoSteps()) {
        if (!step.to) {
            const FileSystem::Trashed trashed = ops.moveToTrash(step.from);
            if (trashed.error) {
                errors.append(FileErrorText::message(FileError::writing(trashed.error->code, step.from), step.from));
            } else if (!trashed.path.isEmpty()) {
                redo.append({step.from, trashed.path});
            }
            continue;
        }
        std::optional<FileError> error;
        if (const auto made = FileSystem::makePath(fuParent(*step.to)))
            error = FileError::writing(made->code, step.from);
        if (!error) {
            error = FileOps::moveItem(step.from, *step.to);
            if (error && error->code == EXDEV)
                error = ops.move(step.from, *step.to);
        }
        if (error) {
            errors.append(FileErrorText::message(*error, step.from));
            continue;
        }
        // An item that left the Trash leaves its info file behind no more.
        if (FileSystem::isInTrash(step.from))
            FileSystem::forgetTrashed(step.from);
        redo.append({step.from, *step.to});
    }
    if (!redo.isEmpty()) {
        const FileUndoRecord inverse = FileUndoRecord::move(redo);
        manager().registerUndo([inverse] { replay(inverse); });
        manager().setActionName(record.title());
    }
    QList<QUrl> changed;
    for (const FileUndoRecord::Pair &pair : redo)
        if (!FileSystem::isInTrash(pair.to))
            changed.append(QUrl::fromLocalFile(pair.to));
    FileOps::postDidChange(changed);
    if (!errors.isEmpty()) {
        const QString text = errors.join(QLatin1Char('\n'));
        Dispatch::mainAsync([text] { FileOps::showError(text, QStringLiteral("Geri alınamadı")); });
    }
}

} // namespace FilesUndo
