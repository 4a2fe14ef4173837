#include "platform/CopyFile.h"

#include "platform/FileSystem.h"

#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

namespace {

const QByteArray cfTemporaryTag = QByteArrayLiteral(".tessaran-");
constexpr int cfRandomLength = 6;

// Extended attributes, POSIX ACLs included (system.posix_acl_*). A value the destination refuses
// is an error of the item (0 or its errno), never dropped in silence; only the SELinux label,
// which belongs to where an item lies and not to the item, may stay behind.
int cfCopyXattrs(int from, int to, const char *fromPath, const char *toPath)
{
    std::vector<char> names(4096);
    ssize_t n = from >= 0 ? ::flistxattr(from, names.data(), names.size()) : ::llistxattr(fromPath, names.data(), names.size());
    if (n < 0 && errno == ERANGE) {
        const ssize_t want = from >= 0 ? ::flistxattr(from, nullptr, 0) : ::llistxattr(fromPath, nullptr, 0);
        if (want <= 0)
            return 0;
        names.resize(size_t(want));
        n = from >= 0 ? ::flistxattr(from, names.data(), names.size()) : ::llistxattr(fromPath, names.data(), names.size());
    }
    int failure = 0;
    std::vector<char> value(256);
    for (ssize_t i = 0; i < n;) {
        const char *name = names.data() + i;
        i += ssize_t(strlen(name)) + 1;
        ssize_t size = from >= 0 ? ::fgetxattr(from, name, value.data(), value.size())
                                 : ::lgetxattr(fromPath, name, value.data(), value.size());
        if (size < 0 && errno == ERANGE) {
            const ssize_t want = from >= 0 ? ::fgetxattr(from, name, nullptr, 0) : ::lgetxattr(fromPath, name, nullptr, 0);
            if (want < 0)
                continue;
            value.resize(size_t(want));
            size = from >= 0 ? ::fgetxattr(from, name, value.data(), value.size())
                             : ::lgetxattr(fromPath, name, value.data(), value.size());
        }
        if (size < 0)
            continue; // gone meanwhile, or not ours to read
        const int rc = to >= 0 ? ::fsetxattr(to, name, value.data(), size_t(size), 0)
                               : ::lsetxattr(toPath, name, value.data(), size_t(size), 0);
        if (rc != 0 && !failure && std::strcmp(name, "security.selinux") != 0)
            failure = errno;
    }
    return failure;
}

// Owner where permitted, then mode with special bits, xattrs, then times to the nanosecond.
// The errno of an attribute that could not be set, else 0.
int cfApplyMetadata(int fd, const char *fromPath, const char *toPath, const struct stat &st, int fromFd)
{
    int failure = 0;
    if (fd >= 0) {
        (void)::fchown(fd, st.st_uid, st.st_gid);
        failure = cfCopyXattrs(fromFd, fd, fromPath, toPath);
        ::fchmod(fd, st.st_mode & 07777);
        const timespec times[2] = {st.st_atim, st.st_mtim};
        ::futimens(fd, times);
    } else {
        (void)::lchown(toPath, st.st_uid, st.st_gid);
        failure = cfCopyXattrs(-1, -1, fromPath, toPath);
        if (!S_ISLNK(st.st_mode))
            ::chmod(toPath, st.st_mode & 07777);
        const timespec times[2] = {st.st_atim, st.st_mtim};
        ::utimensat(AT_FDCWD, toPath, times, AT_SYMLINK_NOFOLLOW);
    }
    return failure;
}

int cfWriteAll(int out, const char *data, ssize_t n, off_t *at)
{
    ssize_t written = 0;
    while (written < n) {
        const ssize_t w = at ? ::pwrite(out, data + written, size_t(n - written), *at + written)
                             : ::write(out, data + written, size_t(n - written));
        if (w < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        written += w;
    }
    if (at)
        *at += n;
    return 0;
}

// The data of [start, end) at the same offsets, or to the end of the file when end < 0.
int cfCopyRange(int in, int out, const CopyFile::Options &options, off_t start, off_t end, qint64 &copied,
                bool &useRange)
{
    const qint64 block = options.blockSize > 0 ? options.blockSize : 8 * 1024 * 1024;
    off_t inAt = start;
    off_t outAt = start;
    std::vector<char> buffer;
    for (;;) {
        if (end >= 0 && inAt >= end)
            return 0;
        if (options.fault)
            if (const int error = options.fault(copied))
                return error;
        const size_t want = size_t(end >= 0 ? std::min<qint64>(block, end - inAt) : block);
        ssize_t n = -1;
        if (useRange) {
            n = ::copy_file_range(in, &inAt, out, &outAt, want, 0);
            if (n < 0 && (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP)) {
                useRange = false;
                continue;
            }
        } else {
            buffer.resize(size_t(std::min<qint64>(qint64(want), 1 << 20)));
            n = ::pread(in, buffer.data(), buffer.size(), inAt);
            if (n > 0) {
                if (const int error = cfWriteAll(out, buffer.data(), n, &outAt))
                    return error;
                inAt += n;
            }
        }
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (n == 0)
            return 0;
        copied += n;
        if (options.status && !options.status(copied))
            return ECANCELED;
    }
}

int cfCopyData(int in, int out, const CopyFile::Options &options, const struct stat &st)
{
    if ((options.flags & CopyFile::clone) && !options.fault && ::ioctl(out, FICLONE, in) == 0) {
        if (options.status && !options.status(st.st_size))
            return ECANCELED;
        return 0;
    }
    qint64 copied = 0;
    bool useRange = true;
    // Fewer blocks than the size needs: the file has holes, and only its data is copied.
    const bool sparse = st.st_size > 0 && qint64(st.st_blocks) * 512 < qint64(st.st_size);
    if (!sparse)
        return cfCopyRange(in, out, options, 0, -1, copied, useRange);
    // A hole counts as done; with a block size asked for (the slow mode), block by block.
    const auto skipHole = [&](off_t from, off_t to) {
        const qint64 step = options.blockSize > 0 ? options.blockSize : qint64(to - from);
        for (off_t at = from; at < to;) {
            const qint64 part = std::min<qint64>(step, to - at);
            copied += part;
            at += off_t(part);
            if (options.blockSize > 0 && options.status && !options.status(copied))
                return false;
        }
        return true;
    };
    off_t at = 0;
    for (;;) {
        const off_t dataAt = ::lseek(in, at, SEEK_DATA);
        if (dataAt < 0) {
            if (errno == ENXIO) { // only a hole is left
                if (!skipHole(at, st.st_size))
                    return ECANCELED;
                break;
            }
            if (at == 0) // no SEEK_DATA here: copy it whole
                return cfCopyRange(in, out, options, 0, -1, copied, useRange);
            return errno;
        }
        off_t holeAt = ::lseek(in, dataAt, SEEK_HOLE);
        if (holeAt < 0)
            return errno;
        if (!skipHole(at, dataAt))
            return ECANCELED;
        if (const int error = cfCopyRange(in, out, options, dataAt, holeAt, copied, useRange))
            return error;
        at = holeAt;
    }
    if (::ftruncate(out, st.st_size) != 0)
        return errno;
    if (options.status && !options.status(st.st_size))
        return ECANCELED;
    return 0;
}

QByteArray cfTemporaryPath(const QByteArray &to)
{
    const qsizetype slash = to.lastIndexOf('/');
    const QByteArray folder = slash < 0 ? QByteArray() : to.left(slash + 1);
    // Within NAME_MAX: a long name gives up its end, the tag and the random part stay whole.
    QByteArray name = to.mid(slash + 1).left(255 - 1 - cfTemporaryTag.size() - cfRandomLength);
    static const char alphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QByteArray random(cfRandomLength, '\0');
    for (char &c : random)
        c = alphabet[QRandomGenerator::global()->bounded(int(sizeof alphabet - 1))];
    return folder + '.' + name + cfTemporaryTag + random;
}

// Held until the file is closed: another process's clean-up sees the file as alive.
bool cfLock(int fd)
{
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    return ::fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

} // namespace

namespace CopyFile {

Result copyFile(const QByteArray &from, const QByteArray &to, const Options &options)
{
    struct stat st {};
    if (((options.flags & noFollow) ? ::lstat(from.constData(), &st) : ::stat(from.constData(), &st)) != 0)
        return {errno, 0};

    if (S_ISLNK(st.st_mode)) {
        std::vector<char> target(size_t(st.st_size > 0 ? st.st_size : 4096) + 1);
        const ssize_t n = ::readlink(from.constData(), target.data(), target.size() - 1);
        if (n < 0)
            return {errno, 0};
        target[size_t(n)] = 0;
        if (::symlink(target.data(), to.constData()) != 0)
            return {errno, 0};
        return {0, (options.flags & metadata) ? cfApplyMetadata(-1, from.constData(), to.constData(), st, -1) : 0};
    }
    if (S_ISDIR(st.st_mode)) {
        if (::mkdir(to.constData(), 0700) != 0)
            return {errno, 0};
        return {0, (options.flags & metadata) ? cfApplyMetadata(-1, from.constData(), to.constData(), st, -1) : 0};
    }
    if (!S_ISREG(st.st_mode)) {
        // FIFOs, sockets and devices are made anew: opening a FIFO would block for ever.
        if (::mknod(to.constData(), (st.st_mode & S_IFMT) | 0600, st.st_rdev) != 0)
            return {errno, 0};
        return {0, (options.flags & metadata) ? cfApplyMetadata(-1, from.constData(), to.constData(), st, -1) : 0};
    }

    // Refused before any byte is written; the rename at the end refuses again, race-free.
    struct stat there {};
    if ((options.flags & exclusive) && ::lstat(to.constData(), &there) == 0)
        return {EEXIST, 0};
    const int in = ::open(from.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (in < 0)
        return {errno, 0};
    QByteArray temporary;
    int out = -1;
    for (int attempt = 0; attempt < 100 && out < 0; ++attempt) {
        temporary = cfTemporaryPath(to);
        out = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (out < 0 && errno != EEXIST)
            break;
    }
    if (out < 0) {
        const int error = errno;
        ::close(in);
        return {error, 0};
    }
    cfLock(out);
    Result result;
    if (options.flags & data)
        result.error = cfCopyData(in, out, options, st);
    if (!result.error && (options.flags & metadata))
        result.attributeError = cfApplyMetadata(out, from.constData(), to.constData(), st, in);
    if (!result.error && options.sync && ::fsync(out) != 0)
        result.error = errno;
    ::close(in);
    // Renamed while still open (and locked): a clean-up never takes it for a dead copy's.
    bool renamed = false;
    if (!result.error) {
        if (options.flags & exclusive) {
            if (const auto failure = FileSystem::renameNoReplace(temporary, to))
                result.error = failure->code; // EEXIST: someone else's item, never removed
            else
                renamed = true;
        } else if (::rename(temporary.constData(), to.constData()) != 0) {
            result.error = errno;
        } else {
            renamed = true;
        }
    }
    if (::close(out) != 0 && !result.error)
        result.error = errno;
    if (result.error) {
        // Ours either way: the temporary, or the file just renamed from it.
        ::unlink(renamed ? to.constData() : temporary.constData());
        result.attributeError = 0;
    }
    return result;
}

int copy(const QString &fromPath, const QString &toPath, const Options &options)
{
    const Result result = copyFile(QFile::encodeName(fromPath), QFile::encodeName(toPath), options);
    return result.error ? result.error : result.attributeError;
}

int copyMetadata(const QByteArray &from, const QByteArray &to)
{
    struct stat st {};
    if (::lstat(from.constData(), &st) != 0)
        return errno;
    return cfApplyMetadata(-1, from.constData(), to.constData(), st, -1);
}

int copyMetadata(const QString &fromPath, const QString &toPath)
{
    return copyMetadata(QFile::encodeName(fromPath), QFile::encodeName(toPath));
}

bool isTemporaryName(const QByteArray &name)
{
    const qsizetype tail = cfTemporaryTag.size() + cfRandomLength;
    return name.size() > tail + 1 && name.startsWith('.')
           && name.mid(name.size() - tail, cfTemporaryTag.size()) == cfTemporaryTag;
}

int removeStaleTemporaries(const QByteArray &folder)
{
    const int dirFd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0)
        return 0;
    DIR *dir = ::fdopendir(dirFd);
    if (!dir) {
        ::close(dirFd);
        return 0;
    }
    int removed = 0;
    timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    while (const dirent *entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (!isTemporaryName(name))
            continue;
        const int fd = ::openat(dirFd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat st {};
        struct flock lock {};
        lock.l_type = F_RDLCK;
        lock.l_whence = SEEK_SET;
        // Unlocked means no copy holds it; an empty one only seconds old may be a copy that has
        // not taken its lock yet.
        const bool stale = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::fcntl(fd, F_OFD_SETLK, &lock) == 0
                           && !(st.st_size == 0 && now.tv_sec - st.st_ctim.tv_sec < 5);
        if (stale && ::unlinkat(dirFd, entry->d_name, 0) == 0)
            ++removed;
        ::close(fd);
    }
    ::closedir(dir);
    return removed;
}

} // namespace CopyFile
