#include "files/engine/FilesUndo.h"

#include "shared/FileErrorText.h"
#include "files/engine/FileOps.h"
#include "files/engine/TransferCenter.h"
#include "platform/Dispatch.h"
#include "platform/FileSystem.h"
#include "platform/Trash.h"

#include <QFile>

#include <cerrno>
#include <sys/stat.h>

namespace {

QByteArray fuParent(const QByteArray &path)
{
    const qsizetype slash = path.lastIndexOf('/');
    return slash <= 0 ? QByteArray("/") : path.left(slash);
}

bool fuGone(const QByteArray &path)
{
    struct stat st {};
    return ::lstat(path.constData(), &st) != 0 && errno == ENOENT;
}

} // namespace

FilesUndo::FilesUndo(FileOps &ops, TransferCenter &transfers)
    : m_ops(ops), m_transfers(transfers)
{
}

// The end of a replay once every step is done: the inverse of what succeeded (through the
// ticket when the replay's undo or redo has returned meanwhile), the change notice, one alert.
void FilesUndo::conclude(const QString &title, const QList<FileUndoRecord::Pair> &redo, const QStringList &errors,
                         std::optional<quint64> ticket)
{
    UndoManager &manager = m_manager;
    UndoManager::Action inverse;
    if (!redo.isEmpty()) {
        const FileUndoRecord record = FileUndoRecord::move(redo);
        inverse = [this, record] { replay(record); };
    }
    if (ticket && *ticket) {
        manager.completeInverse(*ticket, std::move(inverse), title);
    } else if (inverse) {
        manager.registerUndo(std::move(inverse));
        manager.setActionName(title);
    }
    QList<QUrl> changed;
    for (const FileUndoRecord::Pair &pair : redo)
        if (!FileSystem::isInTrash(QFile::decodeName(pair.to)))
            changed.append(FileSystem::urlFromNative(pair.to));
    m_ops.postDidChange(changed);
    if (!errors.isEmpty()) {
        const QString text = errors.join(QLatin1Char('\n'));
        Dispatch::mainAsync(&m_alive, [this, text] { m_ops.showError(text, QStringLiteral("Geri alınamadı")); });
    }
}

void FilesUndo::registerRecord(const FileUndoRecord &record)
{
    m_manager.registerUndo([this, record] { replay(record); });
    m_manager.setActionName(record.title());
}

void FilesUndo::replay(const FileUndoRecord &record)
{
    FileOps &ops = m_ops;
    QList<FileUndoRecord::Pair> redo;
    QList<FileUndoRecord::Pair> acrossVolumes;
    QStringList errors;
    for (const FileUndoRecord::Step &step : record.undoSteps()) {
        const QString shown = QFile::decodeName(step.from);
        if (!step.to) {
            const FileSystem::Trashed trashed = ops.moveToTrash(step.from);
            if (trashed.error) {
                errors.append(FileErrorText::message(FileError::writing(trashed.error->code, shown), shown));
            } else if (!trashed.nativePath.isEmpty()) {
                redo.append({step.from, trashed.nativePath});
            }
            continue;
        }
        std::optional<FileError> error;
        if (const auto made = FileSystem::makePath(fuParent(*step.to)))
            error = FileError::writing(made->code, shown);
        if (!error) {
            error = FileOps::moveItem(step.from, *step.to);
            if (error && error->code == EXDEV) {
                acrossVolumes.append({step.from, *step.to});
                continue;
            }
        }
        if (error) {
            errors.append(FileErrorText::message(*error, shown));
            continue;
        }
        // An item that left the Trash leaves its info file behind no more.
        FileSystem::forgetTrashed(step.from);
        redo.append({step.from, *step.to});
    }
    const QString title = record.title();
    if (acrossVolumes.isEmpty()) {
        conclude(title, redo, errors, std::nullopt);
        return;
    }
    // Across volumes the transfer engine moves the items back like any move: every attribute,
    // link and hole kept, off this thread, in the transfer panel, sources removed after a sync.
    // The inverse waits in its place in the history until the job has ended.
    const quint64 ticket = m_manager.deferInverse();
    auto job = std::make_shared<TransferJob>(acrossVolumes);
    job->setEnding([this, title, redo, errors, ticket](TransferJob &done) {
        QList<FileUndoRecord::Pair> all = redo;
        for (const FileUndoRecord::Pair &pair : std::as_const(done.undoPairs())) {
            if (fuGone(pair.from))
                FileSystem::forgetTrashed(pair.from);
            all.append(pair);
        }
        conclude(title, all, errors + done.errors(), ticket);
    });
    m_transfers.add(job);
}
