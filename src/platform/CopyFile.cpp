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
#include <atomic>
#include <cstdio>
#include <mutex>
#include <vector>

namespace {

const QByteArray cfTemporaryTag = QByteArrayLiteral(".tessaran-");
constexpr int cfRandomLength = 6;

// Extended attributes, POSIX ACLs included (system.posix_acl_*). A value the destination refuses
// is an error of the item (0 or its errno), never dropped in silence; only the SELinux label,
// which belongs to where an item lies and not to the item, may stay behind.
int cfCopyXattrs(int from, int to, const char *fromPath, const char *toPath, bool *any = nullptr)
{
    const auto list = [&](char *buffer, size_t size) {
        return from >= 0 ? ::flistxattr(from, buffer, size) : ::llistxattr(fromPath, buffer, size);
    };
    // Most items have none: listing them takes no allocation.
    char first[512];
    std::vector<char> more;
    const char *names = first;
    ssize_t n = list(first, sizeof first);
    if (n < 0 && errno == ERANGE) {
        const ssize_t want = list(nullptr, 0);
        if (want <= 0)
            return 0;
        more.resize(size_t(want));
        n = list(more.data(), more.size());
        names = more.data();
    }
    if (any)
        *any = n > 0;
    if (n <= 0)
        return 0;
    int failure = 0;
    std::vector<char> value(256);
    for (ssize_t i = 0; i < n;) {
        const char *name = names + i;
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

struct CfMetadata
{
    int failure = 0; // errno of the first attribute that could not be set
    int owner = 0;   // an owner an ordinary user may not give
};

// As `cp -a`: an ordinary user cannot give a file away, which is no failure of a copy; a refusal
// to root, or any other error, is.
void cfOwnerFailed(CfMetadata &result, int error)
{
    if ((error == EPERM || error == EINVAL) && ::geteuid() != 0)
        result.owner = error;
    else if (!result.failure)
        result.failure = error;
}

// Owner where permitted, then mode with special bits, xattrs, then times to the nanosecond. Each
// call that fails is reported, none dropped in silence. `made`, the new file's own fstat when
// known: an owner or a mode it has already is not set again.
CfMetadata cfApplyMetadata(int fd, const char *fromPath, const char *toPath, const struct stat &st, int fromFd,
                           const struct stat *made = nullptr, const CopyFile::Options *options = nullptr)
{
    CfMetadata result;
    const auto failed = [&](const char *call, int rc) {
        if (options && options->metadataFault)
            if (const int error = options->metadataFault(call)) {
                errno = error;
                return true;
            }
        return rc != 0;
    };
    const auto note = [&](int error) {
        if (!result.failure)
            result.failure = error;
    };
    mode_t mode = st.st_mode & 07777;
    const timespec times[2] = {st.st_atim, st.st_mtim};
    if (fd >= 0) {
        const bool sameOwner = made && made->st_uid == st.st_uid && made->st_gid == st.st_gid;
        if (!sameOwner && failed("fchown", ::fchown(fd, st.st_uid, st.st_gid))) {
            cfOwnerFailed(result, errno);
            mode &= ~mode_t(S_ISUID | S_ISGID); // never set-ID under another owner
        }
        bool anyXattr = true;
        note(cfCopyXattrs(fromFd, fd, fromPath, toPath, &anyXattr));
        // An ACL among the attributes may have moved the mode: then it is set all the same.
        if ((!sameOwner || anyXattr || (made->st_mode & 07777) != mode) && failed("fchmod", ::fchmod(fd, mode)))
            note(errno);
        if (failed("futimens", ::futimens(fd, times)))
            note(errno);
    } else {
        if (::lchown(toPath, st.st_uid, st.st_gid) != 0) {
            cfOwnerFailed(result, errno);
            mode &= ~mode_t(S_ISUID | S_ISGID);
        }
        note(cfCopyXattrs(-1, -1, fromPath, toPath));
        if (!S_ISLNK(st.st_mode) && ::chmod(toPath, mode) != 0)
            note(errno);
        // A volume that keeps no times of links loses nothing of the link (as for `cp -a`).
        if (::utimensat(AT_FDCWD, toPath, times, AT_SYMLINK_NOFOLLOW) != 0
            && !(S_ISLNK(st.st_mode) && (errno == EOPNOTSUPP || errno == ENOSYS)))
            note(errno);
    }
    return result;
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

// The pair of volumes that last refused a clone: a copy of many files between them does not ask
// again for each.
thread_local dev_t cfNoCloneFrom = 0;
thread_local dev_t cfNoCloneTo = 0;
thread_local bool cfNoCloneKnown = false;

bool cfClone(int in, int out, dev_t fromDevice, dev_t toDevice)
{
    if (cfNoCloneKnown && cfNoCloneFrom == fromDevice && cfNoCloneTo == toDevice)
        return false;
    if (::ioctl(out, FICLONE, in) == 0)
        return true;
    // Refusals of the volumes, not of this file.
    if (errno == EOPNOTSUPP || errno == ENOTTY || errno == EXDEV || errno == ENOSYS) {
        cfNoCloneFrom = fromDevice;
        cfNoCloneTo = toDevice;
        cfNoCloneKnown = true;
    }
    return false;
}

int cfCopyData(int in, int out, const CopyFile::Options &options, const struct stat &st, dev_t toDevice)
{
    if ((options.flags & CopyFile::clone) && !options.fault && cfClone(in, out, st.st_dev, toDevice)) {
        if (options.status && !options.status(st.st_size))
            return ECANCELED;
        return 0;
    }
    qint64 copied = 0;
    bool useRange = true;
    // Fewer blocks than the size needs: the file has holes, and only its data is copied.
    const bool sparse = st.st_size > 0 && qint64(st.st_blocks) * 512 < qint64(st.st_size);
    if (!sparse) {
        // Read ahead as for one sequential reader, as `cp` asks.
        if (st.st_size > (qint64(128) << 10))
            ::posix_fadvise(in, 0, 0, POSIX_FADV_SEQUENTIAL);
        // Up to the size it had: no further call only to meet the end. A file that grew or was
        // rewritten meanwhile is found changed afterwards and copied again. A fault seam keeps
        // that last call, the point where tests fail a copy that fits in one block.
        const off_t end = st.st_size > 0 && !options.fault ? off_t(st.st_size) : -1;
        return cfCopyRange(in, out, options, 0, end, copied, useRange);
    }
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
    off_t reached = 0; // the end of the data copied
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
        reached = holeAt;
    }
    // A trailing hole is only a length. A file that grew meanwhile is not cut back to its old
    // size (the caller finds it changed and copies it again).
    if (::ftruncate(out, std::max<off_t>(st.st_size, reached)) != 0)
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

// A small file is written without a name (O_TMPFILE) and linked under its final one at the end:
// one directory entry in place of a temporary's two and a rename, no lock, and a copy that dies
// leaves nothing at all. A large one keeps a named temporary, which shows the copy in its folder.
constexpr qint64 cfUnnamedUpTo = qint64(1) << 20;
std::atomic<bool> g_unnamedOff{false};   // no O_TMPFILE linking here (no /proc for an unprivileged link)
std::atomic<bool> g_linkThroughProc{false}; // linkat(AT_EMPTY_PATH) is refused: the /proc name is used

QByteArray cfFolderOf(const QByteArray &to)
{
    const qsizetype slash = to.lastIndexOf('/');
    return slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : to.left(slash);
}

// The last component of a path, in place.
const char *cfLastName(const QByteArray &path)
{
    return path.constData() + path.lastIndexOf('/') + 1;
}

// 0, EEXIST when the name is taken (nothing was made), or another errno. `folder`: the opened
// folder of `to`, or AT_FDCWD.
int cfLinkUnnamed(int fd, const QByteArray &to, int folder)
{
    if (FileSystem::linklessVolume())
        return EPERM;
    const char *name = folder == AT_FDCWD ? to.constData() : cfLastName(to);
    if (!g_linkThroughProc) {
        if (::linkat(fd, "", folder, name, AT_EMPTY_PATH) == 0)
            return 0;
        // Without CAP_DAC_READ_SEARCH the kernel answers ENOENT; the /proc name needs no privilege.
        if (errno != ENOENT && errno != EPERM)
            return errno;
        struct stat folder {};
        if (::stat(cfFolderOf(to).constData(), &folder) != 0)
            return ENOENT;
        g_linkThroughProc = true;
    }
    char procName[64];
    std::snprintf(procName, sizeof procName, "/proc/self/fd/%d", fd);
    if (::linkat(AT_FDCWD, procName, folder, name, AT_SYMLINK_FOLLOW) == 0)
        return 0;
    const int error = errno;
    if (error == ENOENT && ::access("/proc/self/fd", X_OK) != 0) {
        g_unnamedOff = true;
        return EOPNOTSUPP; // the caller copies again under a named temporary
    }
    return error;
}

// Volumes (by device) whose unnamed files could not be linked: no hard links there, so their
// files are written under a named temporary and renamed into place.
std::mutex g_cfLinklessMutex;
std::vector<dev_t> g_cfLinklessDevices;
thread_local bool t_cfNamedOnly = false; // the copy being made again under a named temporary

bool cfLinkless(dev_t device)
{
    std::lock_guard lock(g_cfLinklessMutex);
    return std::find(g_cfLinklessDevices.begin(), g_cfLinklessDevices.end(), device) != g_cfLinklessDevices.end();
}

void cfSetLinkless(dev_t device)
{
    if (FileSystem::linklessVolume())
        return; // the test seam's answer, not the volume's
    std::lock_guard lock(g_cfLinklessMutex);
    if (std::find(g_cfLinklessDevices.begin(), g_cfLinklessDevices.end(), device) == g_cfLinklessDevices.end())
        g_cfLinklessDevices.push_back(device);
}

// Held until the file is closed: another process's clean-up sees the file as alive.
bool cfLock(int fd)
{
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    return ::fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

CopyFile::Result cfFailure(int error)
{
    CopyFile::Result result;
    result.error = error;
    return result;
}

// A file is copied again when it changed during its copy, up to this many times in all.
constexpr int cfAttempts = 3;

bool cfChanged(const struct stat &before, const struct stat &after)
{
    return before.st_dev != after.st_dev || before.st_ino != after.st_ino || before.st_size != after.st_size
           || before.st_ctim.tv_sec != after.st_ctim.tv_sec || before.st_ctim.tv_nsec != after.st_ctim.tv_nsec;
}

// A link, folder or special file just made: its metadata, and what it was made from.
CopyFile::Result cfMade(const CopyFile::Options &options, const QByteArray &from, const QByteArray &to, const struct stat &st)
{
    CopyFile::Result result;
    result.source = FileSystem::Stamp::of(st);
    if (options.flags & CopyFile::metadata) {
        const CfMetadata applied = cfApplyMetadata(-1, from.constData(), to.constData(), st, -1);
        result.attributeError = applied.failure;
        result.ownerError = applied.owner;
    }
    return result;
}

} // namespace

namespace CopyFile {

static Result copyAttempt(const QByteArray &from, const QByteArray &to, const Options &options, int attempt)
{
    struct stat st {};
    if (options.sourceStat)
        st = *options.sourceStat;
    else if (((options.flags & noFollow) ? ::lstat(from.constData(), &st) : ::stat(from.constData(), &st)) != 0)
        return cfFailure(errno);

    if (S_ISLNK(st.st_mode)) {
        std::vector<char> target(size_t(st.st_size > 0 ? st.st_size : 4096) + 1);
        const ssize_t n = ::readlink(from.constData(), target.data(), target.size() - 1);
        if (n < 0)
            return cfFailure(errno);
        target[size_t(n)] = 0;
        if (::symlink(target.data(), to.constData()) != 0)
            return cfFailure(errno);
        return cfMade(options, from, to, st);
    }
    if (S_ISDIR(st.st_mode)) {
        if (::mkdir(to.constData(), 0700) != 0)
            return cfFailure(errno);
        return cfMade(options, from, to, st);
    }
    if (!S_ISREG(st.st_mode)) {
        // FIFOs, sockets and devices are made anew: opening a FIFO would block for ever.
        if (::mknod(to.constData(), (st.st_mode & S_IFMT) | 0600, st.st_rdev) != 0)
            return cfFailure(errno);
        return cfMade(options, from, to, st);
    }

    // A large file is refused before any byte is written; the final rename or link refuses again,
    // race-free, and for a small one that is all it takes.
    const bool direct = options.flags & unseenFolder;
    const bool unnamed =
        !direct && (options.flags & exclusive) && st.st_size <= cfUnnamedUpTo && !g_unnamedOff && !t_cfNamedOnly;
    struct stat there {};
    if ((options.flags & exclusive) && !unnamed && !direct && ::lstat(to.constData(), &there) == 0)
        return cfFailure(EEXIST);
    const int fromFolder = options.fromFolder >= 0 ? options.fromFolder : AT_FDCWD;
    const int toFolder = options.toFolder >= 0 ? options.toFolder : AT_FDCWD;
    const int in = ::openat(fromFolder, fromFolder == AT_FDCWD ? from.constData() : cfLastName(from), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (in < 0)
        return cfFailure(errno);
    QByteArray temporary;
    int out = -1;
    struct stat made {};
    bool madeKnown = false;
    if (direct) {
        out = ::openat(toFolder, toFolder == AT_FDCWD ? to.constData() : cfLastName(to),
                       O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, st.st_mode & 0777);
        if (out < 0) {
            const int error = FileSystem::nameRefusal(to, errno);
            ::close(in);
            return cfFailure(error);
        }
        madeKnown = ::fstat(out, &made) == 0;
    } else if (unnamed) {
        // With the final permission bits: nobody can open it by a name before it is whole.
        out = toFolder == AT_FDCWD ? ::open(cfFolderOf(to).constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, st.st_mode & 0777)
                                   : ::openat(toFolder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, st.st_mode & 0777);
        madeKnown = out >= 0 && ::fstat(out, &made) == 0;
        if (madeKnown && cfLinkless(made.st_dev)) {
            ::close(out);
            out = -1;
            madeKnown = false;
        }
    }
    const bool isUnnamed = !direct && out >= 0;
    // No O_TMPFILE on this volume, or an error the named temporary reports as well.
    for (int attempt = 0; attempt < 100 && out < 0; ++attempt) {
        temporary = cfTemporaryPath(to);
        out = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (out < 0 && errno != EEXIST)
            break;
    }
    if (out < 0) {
        // A volume that refuses the name itself (FAT: ':', '?', '*'…) refuses its temporary too.
        const int error = FileSystem::nameRefusal(to, errno);
        ::close(in);
        return cfFailure(error);
    }
    if (!isUnnamed && !direct) {
        madeKnown = ::fstat(out, &made) == 0;
        cfLock(out);
    }
    Result result;
    if (options.flags & data)
        result.error = cfCopyData(in, out, options, st, madeKnown ? made.st_dev : 0);
    // What was copied is what the source held from start to end, or it is copied again.
    struct stat after {};
    if (!result.error && ::fstat(in, &after) != 0)
        result.error = errno;
    if (!result.error && cfChanged(st, after)) {
        result.error = EAGAIN;
        result.sourceChanged = true;
    }
    if (!result.error && (options.flags & metadata)) {
        const CfMetadata applied =
            cfApplyMetadata(out, from.constData(), to.constData(), st, in, (isUnnamed || direct) && madeKnown ? &made : nullptr, &options);
        result.attributeError = applied.failure;
        result.ownerError = applied.owner;
    }
    if (!result.error && options.sync && ::fsync(out) != 0)
        result.error = errno;
    // A volume that drops or wraps what it was given (a FAT file past 4 GiB) is no copy.
    if (!result.error && (options.flags & data)) {
        if (options.written)
            options.written(out);
        struct stat written {};
        if (::fstat(out, &written) != 0) {
            result.error = errno;
        } else if (written.st_size != after.st_size) {
            result.error = EIO;
            result.destinationShort = true;
        }
    }
    if (!result.error)
        result.source = FileSystem::Stamp::of(after);
    ::close(in);
    // Renamed while still open (and locked): a clean-up never takes it for a dead copy's.
    bool renamed = direct; // made under its name
    if (!result.error && !direct) {
        if (isUnnamed) {
            result.error = cfLinkUnnamed(out, to, toFolder);
            renamed = !result.error;
            if (result.error == EOPNOTSUPP && g_unnamedOff) {
                ::close(out);
                return copyAttempt(from, to, options, attempt); // again, under a named temporary
            }
            // No hard links on this volume: again, under a named temporary renamed into place.
            if ((result.error == EPERM || result.error == EMLINK || result.error == EOPNOTSUPP) && madeKnown) {
                cfSetLinkless(made.st_dev);
                ::close(out);
                t_cfNamedOnly = true;
                const Result again = copyAttempt(from, to, options, attempt);
                t_cfNamedOnly = false;
                return again;
            }
        } else if (options.flags & exclusive) {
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
        // Ours either way: the temporary, or the file just renamed or linked from it. An unnamed
        // one that was never linked is gone with its descriptor.
        if (renamed)
            ::unlinkat(toFolder, toFolder == AT_FDCWD ? to.constData() : cfLastName(to), 0);
        else if (!isUnnamed)
            ::unlink(temporary.constData());
        result.attributeError = 0;
        result.ownerError = 0;
    }
    if (result.sourceChanged && attempt < cfAttempts) {
        // Only a file is copied again: an item that became another kind meanwhile is reported.
        struct stat now {};
        if (((options.flags & noFollow) ? ::lstat(from.constData(), &now) : ::stat(from.constData(), &now)) != 0)
            return cfFailure(errno);
        if (!S_ISREG(now.st_mode))
            return result;
        Options again = options;
        again.sourceStat = &now;
        return copyAttempt(from, to, again, attempt + 1);
    }
    return result;
}

Result copyFile(const QByteArray &from, const QByteArray &to, const Options &options)
{
    return copyAttempt(from, to, options, 1);
}

int copy(const QString &fromPath, const QString &toPath, const Options &options)
{
    const Result result = copyFile(QFile::encodeName(fromPath), QFile::encodeName(toPath), options);
    return result.error ? result.error : result.attributeError;
}

int copyMetadata(const QByteArray &from, const QByteArray &to, int *ownerError)
{
    struct stat st {};
    if (::lstat(from.constData(), &st) != 0)
        return errno;
    const CfMetadata applied = cfApplyMetadata(-1, from.constData(), to.constData(), st, -1);
    if (ownerError)
        *ownerError = applied.owner;
    return applied.failure;
}

int copyMetadata(const QString &fromPath, const QString &toPath)
{
    return copyMetadata(QFile::encodeName(fromPath), QFile::encodeName(toPath));
}

void setLinkThroughProc(bool on)
{
    g_linkThroughProc = on;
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
