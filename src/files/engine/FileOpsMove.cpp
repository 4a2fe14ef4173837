#include "files/engine/FileOps.h"

#include "platform/FileSystem.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <sys/stat.h>

// What the transfer job uses of the file operations: built with it into the executable, whose
// command-line copy and move run on Qt Core alone.

namespace {

bool foSameItem(const QByteArray &a, const QByteArray &b)
{
    struct stat sa {};
    struct stat sb {};
    return ::lstat(a.constData(), &sa) == 0 && ::lstat(b.constData(), &sb) == 0 && sa.st_dev == sb.st_dev
           && sa.st_ino == sb.st_ino;
}

} // namespace

FileOps::FileOps(Dialogs &dialogs, TransferCenter &transfers, FilesUndo &undo,
                 NotificationCenter &notifications)
    : m_dialogs(dialogs), m_transfers(transfers), m_undo(undo), m_notifications(notifications),
      m_queue(QStringLiteral("tessaran.files.ops"))
{
}

void FileOps::waitUntilIdle()
{
    m_queue.sync([] {});
}

FileSystem::Trashed FileOps::moveToTrash(const QString &path) const
{
    return m_trash ? m_trash(path) : FileSystem::moveToTrash(path);
}

FileSystem::Trashed FileOps::moveToTrash(const QByteArray &path) const
{
    if (!m_trash)
        return FileSystem::moveToTrash(path);
    FileSystem::Trashed trashed = m_trash(QFile::decodeName(path));
    if (trashed.nativePath.isEmpty())
        trashed.nativePath = QFile::encodeName(trashed.path);
    return trashed;
}

std::optional<FileError> FileOps::moveItem(const QString &from, const QString &to)
{
    return moveItem(QFile::encodeName(from), QFile::encodeName(to));
}

std::optional<FileError> FileOps::moveItem(const QByteArray &source, const QByteArray &target)
{
    const QString from = QFile::decodeName(source);
    const QString to = QFile::decodeName(target);
    // A change of case only: the plain rename, but only when both names are the one item (a
    // volume that ignores case); where case counts, another item of that name must stay.
    if (source != target && from.toLower() == to.toLower() && foSameItem(source, target)) {
        if (::rename(source.constData(), target.constData()) == 0)
            return std::nullopt;
        const int code = errno;
        return FileError::posix(code, code == EEXIST ? to : from);
    }
    if (auto error = FileSystem::renameNoReplace(source, target))
        return FileError::posix(error->code, error->code == EEXIST || error->code == EILSEQ ? to : from);
    return std::nullopt;
}
