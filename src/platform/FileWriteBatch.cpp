#include "platform/FileWriteBatch.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStringList>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace FileSystem {

namespace {

Error errnoError(int code)
{
    return Error{code, errorText(code)};
}

// Flushes each folder that holds one of `paths` once (their new names); the first error.
std::optional<Error> syncFoldersOf(const QStringList &paths)
{
    QSet<QString> done;
    std::optional<Error> first;
    for (const QString &path : paths) {
        const QString folder = QFileInfo(path).absolutePath();
        if (done.contains(folder))
            continue;
        done.insert(folder);
        const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if ((fd < 0 || ::fsync(fd) != 0) && !first)
            first = errnoError(errno);
        if (fd >= 0)
            ::close(fd);
    }
    return first;
}

} // namespace

WriteBatch::~WriteBatch()
{
    for (const Pending &pending : m_pending) {
        if (pending.fd >= 0)
            ::close(pending.fd);
        ::unlink(pending.temporary.constData());
    }
}

std::optional<Error> WriteBatch::add(const QString &path, const QByteArray &bytes, int mode)
{
    int fd = -1;
    auto written = writeTemporary(path, bytes, mode, &fd);
    if (const Error *error = std::get_if<Error>(&written))
        return *error;
    if (m_pending.size() >= maxOpen) {
        // Descriptors are finite: past this many, each file is flushed as it comes.
        const bool flushed = ::fdatasync(fd) == 0;
        const int code = errno;
        ::close(fd);
        if (!flushed) {
            ::unlink(std::get<QByteArray>(written).constData());
            return errnoError(code);
        }
        fd = -1;
    } else {
        // The write-out starts now, while the next files are made.
        ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
    }
    m_pending.push_back({path, std::get<QByteArray>(std::move(written)), fd});
    return std::nullopt;
}

QList<std::pair<QString, Error>> WriteBatch::commit()
{
    QList<std::pair<QString, Error>> failed;
    QStringList renamed;
    // Each file's contents are on disk before its name points at them.
    for (const Pending &pending : std::exchange(m_pending, {})) {
        const bool synced = pending.fd < 0 || ::fdatasync(pending.fd) == 0;
        const int code = errno;
        const bool closed = pending.fd < 0 || ::close(pending.fd) == 0;
        if (!synced || !closed) {
            failed.append({pending.path, errnoError(synced ? errno : code)});
            ::unlink(pending.temporary.constData());
            continue;
        }
        if (::rename(pending.temporary.constData(), QFile::encodeName(pending.path).constData()) != 0) {
            failed.append({pending.path, errnoError(errno)});
            ::unlink(pending.temporary.constData());
            continue;
        }
        renamed.append(pending.path);
    }
    if (const auto error = syncFoldersOf(renamed)) {
        for (const QString &path : std::as_const(renamed))
            failed.append({path, *error});
    }
    return failed;
}

} // namespace FileSystem
