#include "platform/CopyFile.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <vector>

namespace {

// Extended attributes, POSIX ACLs included (system.posix_acl_*); what the destination cannot
// hold is skipped.
void cfCopyXattrs(int from, int to, const char *fromPath, const char *toPath)
{
    std::vector<char> names(4096);
    ssize_t n = from >= 0 ? ::flistxattr(from, names.data(), names.size()) : ::llistxattr(fromPath, names.data(), names.size());
    if (n < 0 && errno == ERANGE) {
        const ssize_t want = from >= 0 ? ::flistxattr(from, nullptr, 0) : ::llistxattr(fromPath, nullptr, 0);
        if (want <= 0)
            return;
        names.resize(size_t(want));
        n = from >= 0 ? ::flistxattr(from, names.data(), names.size()) : ::llistxattr(fromPath, names.data(), names.size());
    }
    for (ssize_t i = 0; i < n;) {
        const char *name = names.data() + i;
        i += ssize_t(strlen(name)) + 1;
        std::vector<char> value(256);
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
            continue;
        if (to >= 0)
            ::fsetxattr(to, name, value.data(), size_t(size), 0);
        else
            ::lsetxattr(toPath, name, value.data(), size_t(size), 0);
    }
}

// Owner where permitted, then mode with special bits, xattrs, then times to the nanosecond.
void cfApplyMetadata(int fd, const char *fromPath, const char *toPath, const struct stat &st, int fromFd)
{
    if (fd >= 0) {
        (void)::fchown(fd, st.st_uid, st.st_gid);
        cfCopyXattrs(fromFd, fd, fromPath, toPath);
        ::fchmod(fd, st.st_mode & 07777);
        const timespec times[2] = {st.st_atim, st.st_mtim};
        ::futimens(fd, times);
    } else {
        (void)::lchown(toPath, st.st_uid, st.st_gid);
        cfCopyXattrs(-1, -1, fromPath, toPath);
        if (!S_ISLNK(st.st_mode))
            ::chmod(toPath, st.st_mode & 07777);
        const timespec times[2] = {st.st_atim, st.st_mtim};
        ::utimensat(AT_FDCWD, toPath, times, AT_SYMLINK_NOFOLLOW);
    }
}

int cfCopyData(int in, int out, const CopyFile::Options &options, qint64 size)
{
    if ((options.flags & CopyFile::clone) && !options.fault && ::ioctl(out, FICLONE, in) == 0) {
        if (options.status && !options.status(size))
            return ECANCELED;
        return 0;
    }
    const qint64 block = options.blockSize > 0 ? options.blockSize : 8 * 1024 * 1024;
    qint64 copied = 0;
    bool useRange = true;
    bool useSendfile = true;
    std::vector<char> buffer;
    for (;;) {
        if (options.fault)
            if (const int error = options.fault(copied))
                return error;
        ssize_t n = -1;
        if (useRange) {
            n = ::copy_file_range(in, nullptr, out, nullptr, size_t(block), 0);
            if (n < 0 && (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP)) {
                useRange = false;
                continue;
            }
        } else if (useSendfile) {
            n = ::sendfile(out, in, nullptr, size_t(block));
            if (n < 0 && (errno == EINVAL || errno == ENOSYS)) {
                useSendfile = false;
                continue;
            }
        } else {
            buffer.resize(size_t(std::min<qint64>(block, 1 << 20)));
            n = ::read(in, buffer.data(), buffer.size());
            if (n > 0) {
                ssize_t written = 0;
                while (written < n) {
                    const ssize_t w = ::write(out, buffer.data() + written, size_t(n - written));
                    if (w < 0) {
                        if (errno == EINTR)
                            continue;
                        return errno;
                    }
                    written += w;
                }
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

} // namespace

namespace CopyFile {

int copy(const QString &fromPath, const QString &toPath, const Options &options)
{
    const QByteArray from = QFile::encodeName(fromPath);
    const QByteArray to = QFile::encodeName(toPath);
    struct stat st {};
    if (((options.flags & noFollow) ? ::lstat(from.constData(), &st) : ::stat(from.constData(), &st)) != 0)
        return errno;

    if (S_ISLNK(st.st_mode)) {
        std::vector<char> target(size_t(st.st_size > 0 ? st.st_size : 4096) + 1);
        const ssize_t n = ::readlink(from.constData(), target.data(), target.size() - 1);
        if (n < 0)
            return errno;
        target[size_t(n)] = 0;
        if (::symlink(target.data(), to.constData()) != 0)
            return errno;
        if (options.flags & metadata)
            cfApplyMetadata(-1, from.constData(), to.constData(), st, -1);
        return 0;
    }
    if (S_ISDIR(st.st_mode)) {
        if (::mkdir(to.constData(), 0700) != 0)
            return errno;
        if (options.flags & metadata)
            cfApplyMetadata(-1, from.constData(), to.constData(), st, -1);
        return 0;
    }
    if (!S_ISREG(st.st_mode)) {
        // FIFOs, sockets and devices are made anew: opening a FIFO would block for ever.
        if (::mknod(to.constData(), (st.st_mode & S_IFMT) | 0600, st.st_rdev) != 0)
            return errno;
        if (options.flags & metadata)
            cfApplyMetadata(-1, from.constData(), to.constData(), st, -1);
        return 0;
    }

    const int in = ::open(from.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (in < 0)
        return errno;
    const int out = ::open(to.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (out < 0) {
        const int error = errno; // EEXIST: someone else's item, never removed
        ::close(in);
        return error;
    }
    int error = 0;
    if (options.flags & data)
        error = cfCopyData(in, out, options, st.st_size);
    if (!error && (options.flags & metadata))
        cfApplyMetadata(out, from.constData(), to.constData(), st, in);
    if (!error && options.sync && ::fsync(out) != 0)
        error = errno;
    if (::close(out) != 0 && !error)
        error = errno;
    ::close(in);
    if (error)
        ::unlink(to.constData()); // this call created it
    return error;
}

int copyMetadata(const QString &fromPath, const QString &toPath)
{
    const QByteArray from = QFile::encodeName(fromPath);
    const QByteArray to = QFile::encodeName(toPath);
    struct stat st {};
    if (::lstat(from.constData(), &st) != 0)
        return errno;
    cfApplyMetadata(-1, from.constData(), to.constData(), st, -1);
    return 0;
}

} // namespace CopyFile
