#include "platform/FileWriteBatch.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStringList>
#include <algorithm>
#include <atomic>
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

std::atomic<WriteBatch::FileSync> g_fileSync{&::fsync};

// Descriptors kept open from write to flush (the flush then reports every write-out error since
// the write); past this many, a temporary is opened again by name for its flush.
constexpr size_t kOpenTemporaries = 64;

} // namespace

WriteBatch::FileSync WriteBatch::setFileSync(FileSync sync)
{
    return g_fileSync.exchange(sync);
}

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
    // The write-out starts now, while the next files are made; the flush waits for it.
    ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
    const size_t open = size_t(std::count_if(m_pending.begin(), m_pending.end(),
                                             [](const Pending &p) { return p.fd >= 0; }));
    if (open >= kOpenTemporaries) {
        if (::close(fd) != 0) {
            const int code = errno;
            ::unlink(std::get<QByteArray>(written).constData());
            return errnoError(code);
        }
        fd = -1;
    }
    m_pending.push_back({path, std::get<QByteArray>(std::move(written)), fd});
    return std::nullopt;
}

void WriteBatch::keep(const QString &path)
{
    m_kept.append(path);
}

QList<std::pair<QString, Error>> WriteBatch::commit()
{
    // Each file's contents are on disk before its name points at them.
    QList<std::pair<QString, Error>> failed;
    QStringList renamed = std::exchange(m_kept, {});
    for (Pending &pending : m_pending) {
        int fd = std::exchange(pending.fd, -1);
        if (fd < 0)
            fd = ::open(pending.temporary.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        const bool flushed = fd >= 0 && g_fileSync.load()(fd) == 0;
        const int code = errno;
        if (fd >= 0 && ::close(fd) != 0 && flushed) {
            failed.append({pending.path, errnoError(errno)});
            ::unlink(pending.temporary.constData());
            continue;
        }
        if (!flushed) {
            failed.append({pending.path, errnoError(code)});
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
    m_pending.clear();
    if (const auto error = syncFoldersOf(renamed)) {
        for (const QString &path : std::as_const(renamed))
            failed.append({path, *error});
    }
    return failed;
}

} // namespace FileSystem
