#include "files/engine/FileOps.h"

#include "files/engine/ConflictNaming.h"
#include "files/engine/FileErrorText.h"
#include "files/engine/FilesUndo.h"
#include "files/engine/PathResolver.h"
#include "platform/CopyItem.h"

// Interim transfer until the transfer center lands: synchronous, unique names on a clash.
void FileOps::transfer(const QList<QUrl> &sources, const QUrl &destination, TransferKind kind, QObject *window)
{
    const QString folder = PathResolver::normalize(destination.toLocalFile());
    QList<FileUndoRecord::Pair> moved;
    QStringList created;
    QStringList errors;
    for (const QUrl &url : sources) {
        const QString from = PathResolver::normalize(url.toLocalFile());
        if (from == folder)
            continue;
        if (TransferDecision::isSameOrInside(folder, from)) {
            errors.append(QStringLiteral("“") + from.section(QLatin1Char('/'), -1)
                          + QStringLiteral("” kendi içine kopyalanamaz."));
            continue;
        }
        const QString name = from.section(QLatin1Char('/'), -1);
        const bool isFolder = FileSystem::isDirectory(from);
        const auto exists = ConflictNaming::existsIn(folder);
        const auto target = from.section(QLatin1Char('/'), 0, -2) == folder && kind == TransferKind::copy
                                ? ConflictNaming::copyName(name, isFolder, exists)
                                : ConflictNaming::uniqueName(name, isFolder, exists);
        if (!target) {
            errors.append(QStringLiteral("Aynı adla bir öğe zaten var."));
            continue;
        }
        const QString to = folder + (folder == QLatin1String("/") ? QString() : QStringLiteral("/")) + *target;
        if (kind == TransferKind::copy) {
            if (auto error = FileSystem::copyItem(from, to))
                errors.append(FileErrorText::message(FileError::writing(error->code, from), from));
            else
                created.append(to);
        } else if (auto error = move(from, to)) {
            errors.append(FileErrorText::message(*error, from));
        } else {
            moved.append({from, to});
        }
    }
    if (!moved.isEmpty())
        FilesUndo::registerRecord(FileUndoRecord::move(moved));
    if (!created.isEmpty())
        FilesUndo::registerRecord(FileUndoRecord::create(created));
    QList<QUrl> changed;
    for (const auto &pair : moved)
        changed.append(QUrl::fromLocalFile(pair.to));
    for (const QString &path : created)
        changed.append(QUrl::fromLocalFile(path));
    postDidChange(changed);
    if (!errors.isEmpty())
        showError(errors.join(QLatin1Char('\n')),
                  kind == TransferKind::copy ? QStringLiteral("Bazı öğeler kopyalanamadı")
                                             : QStringLiteral("Bazı öğeler taşınamadı"),
                  window);
}
