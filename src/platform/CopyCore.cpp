#include "platform/CopyCoreParts.h"

#include <errno.h>
#include <fcntl.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace CopyCoreParts;

namespace {

// A small file is written without a name (O_TMPFILE) and linked under its final one at the end:
// one directory entry in place of a temporary's two and a rename, no lock, and a copy that dies
// leaves nothing at all. A large one keeps a named temporary, which shows the copy in its folder.
constexpr int64_t cfUnnamedUpTo = int64_t(1) << 20;
bool g_unnamedOff = false;     // no O_TMPFILE linking here (no /proc for an unprivileged link)
bool g_linkThroughProc = false; // linkat(AT_EMPTY_PATH) is refused: the /proc name is used

bool cfLoad(const bool &flag)
{
    return __atomic_load_n(&flag, __ATOMIC_RELAXED);
}

void cfStore(bool &flag, bool value)
{
    __atomic_store_n(&flag, value, __ATOMIC_RELAXED);
}

// 0, EEXIST when the name is taken (nothing was made), or another errno. `folder`: the opened
// folder of `to`, or AT_FDCWD.
int cfLinkUnnamed(int fd, const char *to, int folder)
{
    if (CopyCore::linklessVolume())
        return EPERM;
    const char *name = folder == AT_FDCWD ? to : cfLastName(to);
    if (!cfLoad(g_linkThroughProc)) {
        if (::linkat(fd, "", folder, name, AT_EMPTY_PATH) == 0)
            return 0;
        // Without CAP_DAC_READ_SEARCH the kernel answers ENOENT; the /proc name needs no privilege.
        if (errno != ENOENT && errno != EPERM)
            return errno;
        char *parent = cfFolderOf(to);
        struct stat st {};
        const bool there = parent && ::stat(parent, &st) == 0;
        ::free(parent);
        if (!there)
            return ENOENT;
        cfStore(g_linkThroughProc, true);
    }
    char procName[64];
    snprintf(procName, sizeof procName, "/proc/self/fd/%d", fd);
    if (::linkat(AT_FDCWD, procName, folder, name, AT_SYMLINK_FOLLOW) == 0)
        return 0;
    const int error = errno;
    if (error == ENOENT && ::access("/proc/self/fd", X_OK) != 0) {
        cfStore(g_unnamedOff, true);
        return EOPNOTSUPP; // the caller copies again under a named temporary
    }
    return error;
}

// Volumes (by device) whose unnamed files could not be linked: no hard links there, so their
// files are written under a named temporary and renamed into place.
pthread_mutex_t g_cfLinklessMutex = PTHREAD_MUTEX_INITIALIZER;
dev_t g_cfLinklessDevices[32];
int g_cfLinklessCount = 0;
thread_local bool t_cfNamedOnly = false; // the copy being made again under a named temporary
thread_local bool t_cfHolesOut = false;  // the copy being made again with its holes as zeros

bool cfLinkless(dev_t device)
{
    pthread_mutex_lock(&g_cfLinklessMutex);
    bool found = false;
    for (int i = 0; i < g_cfLinklessCount && !found; ++i)
        found = g_cfLinklessDevices[i] == device;
    pthread_mutex_unlock(&g_cfLinklessMutex);
    return found;
}

void cfSetLinkless(dev_t device)
{
    if (CopyCore::linklessVolume())
        return; // the test seam's answer, not the volume's
    if (cfLinkless(device))
        return;
    pthread_mutex_lock(&g_cfLinklessMutex);
    // Past the list's end such a volume is found out again for each file: slower, still right.
    if (g_cfLinklessCount < int(sizeof g_cfLinklessDevices / sizeof g_cfLinklessDevices[0]))
        g_cfLinklessDevices[g_cfLinklessCount++] = device;
    pthread_mutex_unlock(&g_cfLinklessMutex);
}

// Held until the file is closed: another process's clean-up sees the file as alive.
bool cfLock(int fd)
{
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    return ::fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

CopyCore::Result cfFailure(int error)
{
    CopyCore::Result result;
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
CopyCore::Result cfMade(const CopyCore::Options &options, const char *from, const char *to, const struct stat &st)
{
    CopyCore::Result result;
    result.source = CopyCore::stampOf(st);
    if (options.flags & CopyCore::metadata) {
        const CfMetadata applied = cfApplyMetadata(-1, from, to, st, -1);
        result.attributeError = applied.failure;
        result.ownerError = applied.owner;
        result.bareVolume = applied.bare;
    }
    return result;
}

CopyCore::Result cfCopyAttempt(const char *from, const char *to, const CopyCore::Options &options, int attempt);

// A regular file, opened as `in`, written beside `to` and linked or renamed into place.
CopyCore::Result cfCopyRegular(const char *from, const char *to, const CopyCore::Options &options, int attempt,
                               const struct stat &st)
{
    using namespace CopyCore;
    // A large file is refused before any byte is written; the final rename or link refuses again,
    // race-free, and for a small one that is all it takes.
    const bool direct = options.flags & unseenFolder;
    const bool unnamed = !direct && (options.flags & exclusive) && st.st_size <= cfUnnamedUpTo && !cfLoad(g_unnamedOff)
                         && !t_cfNamedOnly;
    struct stat there {};
    if ((options.flags & exclusive) && !unnamed && !direct && ::lstat(to, &there) == 0)
        return cfFailure(EEXIST);
    // Too large for the volume: said before a byte is written, where the driver would refuse
    // part-way, or with a permission error (FAT through FUSE).
    if (st.st_size > cfFatLargest) {
        char *folder = options.toFolder >= 0 ? nullptr : cfFolderOf(to);
        const int64_t limit = cfFileSizeLimit(options.toFolder, folder ? folder : ".");
        ::free(folder);
        if (limit >= 0 && st.st_size > limit) {
            Result refused = cfFailure(EFBIG);
            refused.sizeLimit = limit;
            return refused;
        }
    }
    const int fromFolder = options.fromFolder >= 0 ? options.fromFolder : AT_FDCWD;
    const int toFolder = options.toFolder >= 0 ? options.toFolder : AT_FDCWD;
    const int in = ::openat(fromFolder, fromFolder == AT_FDCWD ? from : cfLastName(from), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (in < 0)
        return cfFailure(errno);
    char *temporary = nullptr;
    int out = -1;
    struct stat made {};
    bool madeKnown = false;
    if (direct) {
        out = ::openat(toFolder, toFolder == AT_FDCWD ? to : cfLastName(to), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                       st.st_mode & 0777);
        if (out < 0) {
            const int error = nameRefusal(to, errno);
            ::close(in);
            return cfFailure(error);
        }
        madeKnown = ::fstat(out, &made) == 0;
    } else if (unnamed) {
        // With the final permission bits: nobody can open it by a name before it is whole.
        if (toFolder == AT_FDCWD) {
            char *folder = cfFolderOf(to);
            out = folder ? ::open(folder, O_TMPFILE | O_WRONLY | O_CLOEXEC, st.st_mode & 0777) : -1;
            ::free(folder);
        } else {
            out = ::openat(toFolder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, st.st_mode & 0777);
        }
        madeKnown = out >= 0 && ::fstat(out, &made) == 0;
        if (madeKnown && cfLinkless(made.st_dev)) {
            ::close(out);
            out = -1;
            madeKnown = false;
        }
    }
    const bool isUnnamed = !direct && out >= 0;
    // No O_TMPFILE on this volume, or an error the named temporary reports as well.
    int openError = ENOMEM;
    for (int tries = 0; tries < 100 && out < 0; ++tries) {
        ::free(temporary);
        temporary = cfTemporaryPath(to);
        if (!temporary)
            break;
        out = ::open(temporary, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        openError = errno;
        if (out < 0 && openError != EEXIST)
            break;
    }
    if (out < 0) {
        // A volume that refuses the name itself (FAT: ':', '?', '*'…) refuses its temporary too.
        const int error = nameRefusal(to, openError);
        ::free(temporary);
        ::close(in);
        return cfFailure(error);
    }
    if (!isUnnamed && !direct) {
        madeKnown = ::fstat(out, &made) == 0;
        cfLock(out);
    }
    Result result;
    if (options.flags & data)
        result.error = cfCopyData(in, out, options, st, madeKnown ? made.st_dev : 0, !t_cfHolesOut);
    // A destination that takes no holes (FAT through FUSE refuses both a write past the end and a
    // truncate that lengthens): copied again into a new file, its holes written out as zeros.
    const bool holesRefused =
        (options.flags & data) && !t_cfHolesOut && cfHasHoles(st) && (result.error == EPERM || result.error == EOPNOTSUPP);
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
            cfApplyMetadata(out, from, to, st, in, (isUnnamed || direct) && madeKnown ? &made : nullptr, &options);
        result.attributeError = applied.failure;
        result.ownerError = applied.owner;
        result.bareVolume = applied.bare;
        if (applied.failure && (options.flags & attributesOrNothing))
            result.error = applied.failure;
    }
    if (!result.error && options.sync && ::fsync(out) != 0)
        result.error = errno;
    // A volume that drops or wraps what it was given (a FAT file past 4 GiB) is no copy.
    if (!result.error && (options.flags & data)) {
        if (options.written)
            options.written(options.context, out);
        struct stat written {};
        if (::fstat(out, &written) != 0) {
            result.error = errno;
        } else if (written.st_size != after.st_size) {
            result.error = EIO;
            result.destinationShort = true;
        }
    }
    if (!result.error)
        result.source = stampOf(after);
    ::close(in);
    // Renamed while still open (and locked): a clean-up never takes it for a dead copy's.
    bool renamed = direct; // made under its name
    if (!result.error && !direct) {
        if (isUnnamed) {
            result.error = cfLinkUnnamed(out, to, toFolder);
            renamed = !result.error;
            if (result.error == EOPNOTSUPP && cfLoad(g_unnamedOff)) {
                ::close(out);
                return cfCopyAttempt(from, to, options, attempt); // again, under a named temporary
            }
            // No hard links on this volume: again, under a named temporary renamed into place.
            if ((result.error == EPERM || result.error == EMLINK || result.error == EOPNOTSUPP) && madeKnown) {
                cfSetLinkless(made.st_dev);
                ::close(out);
                t_cfNamedOnly = true;
                const Result again = cfCopyAttempt(from, to, options, attempt);
                t_cfNamedOnly = false;
                return again;
            }
        } else if (options.flags & exclusive) {
            // EEXIST: someone else's item, never removed
            result.error = renameNoReplace(temporary, to);
            renamed = !result.error;
        } else if (::rename(temporary, to) != 0) {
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
            ::unlinkat(toFolder, toFolder == AT_FDCWD ? to : cfLastName(to), 0);
        else if (!isUnnamed)
            ::unlink(temporary);
        if (!(options.flags & attributesOrNothing) || result.error != result.attributeError)
            result.attributeError = 0;
        result.ownerError = 0;
        result.bareVolume = false;
    }
    ::free(temporary);
    if (holesRefused) {
        t_cfHolesOut = true;
        const Result again = cfCopyAttempt(from, to, options, attempt);
        t_cfHolesOut = false;
        return again;
    }
    if (result.sourceChanged && attempt < cfAttempts) {
        // Only a file is copied again: an item that became another kind meanwhile is reported.
        struct stat now {};
        if (((options.flags & noFollow) ? ::lstat(from, &now) : ::stat(from, &now)) != 0)
            return cfFailure(errno);
        if (!S_ISREG(now.st_mode))
            return result;
        Options again = options;
        again.sourceStat = &now;
        return cfCopyAttempt(from, to, again, attempt + 1);
    }
    return result;
}

CopyCore::Result cfCopyAttempt(const char *from, const char *to, const CopyCore::Options &options, int attempt)
{
    using namespace CopyCore;
    struct stat st {};
    if (options.sourceStat)
        st = *options.sourceStat;
    else if (((options.flags & noFollow) ? ::lstat(from, &st) : ::stat(from, &st)) != 0)
        return cfFailure(errno);

    if (S_ISLNK(st.st_mode)) {
        CfBuffer target;
        if (!target.reserve(size_t(st.st_size > 0 ? st.st_size : 4096) + 1))
            return cfFailure(ENOMEM);
        const ssize_t n = ::readlink(from, target.bytes, target.size - 1);
        if (n < 0)
            return cfFailure(errno);
        target.bytes[n] = 0;
        if (::symlink(target.bytes, to) != 0)
            return cfFailure(errno);
        return cfMade(options, from, to, st);
    }
    if (S_ISDIR(st.st_mode)) {
        if (::mkdir(to, 0700) != 0)
            return cfFailure(errno);
        return cfMade(options, from, to, st);
    }
    if (!S_ISREG(st.st_mode)) {
        // FIFOs, sockets and devices are made anew: opening a FIFO would block for ever.
        if (::mknod(to, (st.st_mode & S_IFMT) | 0600, st.st_rdev) != 0)
            return cfFailure(errno);
        return cfMade(options, from, to, st);
    }
    return cfCopyRegular(from, to, options, attempt, st);
}

} // namespace

namespace CopyCore {

Stamp stampOf(const struct ::stat &st)
{
    Stamp stamp;
    stamp.device = uint64_t(st.st_dev);
    stamp.inode = uint64_t(st.st_ino);
    stamp.size = int64_t(st.st_size);
    stamp.changed = int64_t(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    return stamp;
}

Result copyFile(const char *from, const char *to, const Options &options)
{
    return cfCopyAttempt(from, to, options, 1);
}

void setLinkThroughProc(bool on)
{
    cfStore(g_linkThroughProc, on);
}

} // namespace CopyCore
