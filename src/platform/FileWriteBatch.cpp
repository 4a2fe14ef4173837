#include "platform/FileWriteBatch.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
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

std::atomic<WriteBatch::VolumeSync> g_volumeSync{&::syncfs};

} // namespace

WriteBatch::VolumeSync WriteBatch::setVolumeSync(VolumeSync sync)
{
    return g_volumeSync.exchange(sync);
}

WriteBatch::~WriteBatch()
{
    for (const Pending &pending : m_pending)
        ::unlink(pending.temporary.constData());
    for (const Volume &volume : m_volumes)
        ::close(volume.fd);
}

std::optional<Error> WriteBatch::add(const QString &path, const QByteArray &bytes, int mode)
{
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    struct stat st = {};
    if (::stat(folder.constData(), &st) != 0)
        return errnoError(errno);
    const quint64 device = quint64(st.st_dev);
    if (std::none_of(m_volumes.begin(), m_volumes.end(),
                     [device](const Volume &v) { return v.device == device; })) {
        const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            return errnoError(errno);
        m_volumes.push_back({device, fd});
    }
    int fd = -1;
    auto written = writeTemporary(path, bytes, mode, &fd);
    if (const Error *error = std::get_if<Error>(&written))
        return *error;
    // The write-out starts now, while the next files are made; the volume's flush waits for it.
    ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
    if (::close(fd) != 0) {
        const int code = errno;
        ::unlink(std::get<QByteArray>(written).constData());
        return errnoError(code);
    }
    m_pending.push_back({path, std::get<QByteArray>(std::move(written)), device});
    return std::nullopt;
}

void WriteBatch::keep(const QString &path)
{
    m_kept.append(path);
}

QList<std::pair<QString, Error>> WriteBatch::commit()
{
    // Each file's contents are on disk before its name points at them: one flush per volume.
    QHash<quint64, Error> unflushed;
    for (const Volume &volume : std::exchange(m_volumes, {})) {
        if (g_volumeSync.load()(volume.fd) != 0)
            unflushed.insert(volume.device, errnoError(errno));
        ::close(volume.fd);
    }
    QList<std::pair<QString, Error>> failed;
    QStringList renamed = std::exchange(m_kept, {});
    for (const Pending &pending : std::exchange(m_pending, {})) {
        if (const auto error = unflushed.constFind(pending.device); error != unflushed.constEnd()) {
            failed.append({pending.path, *error});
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
