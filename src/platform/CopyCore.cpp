#include "platform/CopyCore.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/vfs.h>
#include <sys/xattr.h>
#include <time.h>
#include <unistd.h>

namespace {

const char cfTemporaryTag[] = ".tessaran-";
constexpr size_t cfTagLength = sizeof cfTemporaryTag - 1;
constexpr size_t cfRandomLength = 6;

int64_t cfMin(int64_t a, int64_t b)
{
    return a < b ? a : b;
}

off_t cfMaxOff(off_t a, off_t b)
{
    return a > b ? a : b;
}

// A buffer that only grows, freed with its owner.
struct CfBuffer
{
    char *bytes = nullptr;
    size_t size = 0;
    ~CfBuffer() { ::free(bytes); }
    bool reserve(size_t want)
    {
        if (want <= size)
            return true;
        char *larger = static_cast<char *>(::realloc(bytes, want));
        if (!larger)
            return false;
        bytes = larger;
        size = want;
        return true;
    }
};

// Random bytes for a name: from the kernel, else from the clock and the process.
void cfRandomBytes(unsigned char *bytes, size_t count)
{
    if (::getrandom(bytes, count, GRND_NONBLOCK) == ssize_t(count))
        return;
    timespec now {};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    uint64_t mix = uint64_t(now.tv_nsec) ^ (uint64_t(now.tv_sec) << 20) ^ (uint64_t(::getpid()) << 40);
    for (size_t i = 0; i < count; ++i) {
        mix = mix * 6364136223846793005ull + 1442695040888963407ull;
        bytes[i] = static_cast<unsigned char>(mix >> 56);
    }
}

// The test seam of a volume without hard links and without RENAME_NOREPLACE.
pthread_mutex_t g_ccLinklessMutex = PTHREAD_MUTEX_INITIALIZER;
bool g_ccLinkless = false;
void (*g_ccNameTaken)(void *, const char *) = nullptr;
void *g_ccNameTakenContext = nullptr;

// Malloc'd "a" + "b" + "c"; nullptr when out of memory.
char *cfJoin(const char *a, const char *b, const char *c = "")
{
    const size_t size = strlen(a) + strlen(b) + strlen(c) + 1;
    char *joined = static_cast<char *>(::malloc(size));
    if (joined)
        snprintf(joined, size, "%s%s%s", a, b, c);
    return joined;
}

// The folder of a path, malloc'd: "." for a bare name, "/" for a name at the root.
char *cfFolderOf(const char *to)
{
    const char *slash = strrchr(to, '/');
    if (!slash)
        return cfJoin(".", "");
    if (slash == to)
        return cfJoin("/", "");
    char *folder = static_cast<char *>(::malloc(size_t(slash - to) + 1));
    if (folder) {
        memcpy(folder, to, size_t(slash - to));
        folder[slash - to] = 0;
    }
    return folder;
}

// The last component of a path, in place.
const char *cfLastName(const char *path)
{
    const char *slash = strrchr(path, '/');
    return slash ? slash + 1 : path;
}

// No hard links either: the final name is taken first, empty and exclusively, and the item is
// renamed over it. An item that held the name, or put itself there meanwhile, is never replaced:
// right before the rename the name must still be our placeholder (same inode, still empty).
int cfRenameOverPlaceholder(const char *a, const char *b)
{
    const int fd = ::open(b, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return CopyCore::nameRefusal(b, errno);
    struct stat ours {};
    if (::fstat(fd, &ours) != 0) {
        const int code = errno;
        ::close(fd);
        ::unlink(b);
        return code;
    }
    ::close(fd);
    pthread_mutex_lock(&g_ccLinklessMutex);
    void (*nameTaken)(void *, const char *) = g_ccLinkless ? g_ccNameTaken : nullptr;
    void *context = g_ccNameTakenContext;
    pthread_mutex_unlock(&g_ccLinklessMutex);
    if (nameTaken)
        nameTaken(context, b);
    const auto stillOurs = [&] {
        struct stat now {};
        return ::lstat(b, &now) == 0 && S_ISREG(now.st_mode) && now.st_dev == ours.st_dev && now.st_ino == ours.st_ino
               && now.st_size == 0;
    };
    if (!stillOurs())
        return EEXIST;
    if (::rename(a, b) != 0) {
        const int code = errno;
        if (stillOurs())
            ::unlink(b);
        return code;
    }
    return 0;
}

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
    char *more = nullptr;
    const char *names = first;
    ssize_t n = list(first, sizeof first);
    if (n < 0 && errno == ERANGE) {
        const ssize_t want = list(nullptr, 0);
        if (want <= 0)
            return 0;
        more = static_cast<char *>(::malloc(size_t(want)));
        if (!more)
            return ENOMEM;
        n = list(more, size_t(want));
        names = more;
    }
    if (any)
        *any = n > 0;
    int failure = 0;
    size_t capacity = 256;
    char *value = n > 0 ? static_cast<char *>(::malloc(capacity)) : nullptr;
    if (n > 0 && !value)
        failure = ENOMEM;
    for (ssize_t i = 0; value && i < n;) {
        const char *name = names + i;
        i += ssize_t(strlen(name)) + 1;
        ssize_t size = from >= 0 ? ::fgetxattr(from, name, value, capacity) : ::lgetxattr(fromPath, name, value, capacity);
        if (size < 0 && errno == ERANGE) {
            const ssize_t want = from >= 0 ? ::fgetxattr(from, name, nullptr, 0) : ::lgetxattr(fromPath, name, nullptr, 0);
            if (want < 0)
                continue;
            char *larger = static_cast<char *>(::realloc(value, size_t(want) + 1));
            if (!larger) {
                if (!failure)
                    failure = ENOMEM;
                continue;
            }
            value = larger;
            capacity = size_t(want) + 1;
            size = from >= 0 ? ::fgetxattr(from, name, value, capacity) : ::lgetxattr(fromPath, name, value, capacity);
        }
        if (size < 0)
            continue; // gone meanwhile, or not ours to read
        const int rc = to >= 0 ? ::fsetxattr(to, name, value, size_t(size), 0) : ::lsetxattr(toPath, name, value, size_t(size), 0);
        if (rc != 0 && !failure && strcmp(name, "security.selinux") != 0)
            failure = errno;
    }
    ::free(value);
    ::free(more);
    return failure;
}

struct CfMetadata
{
    int failure = 0;  // errno of the first attribute that could not be set
    int owner = 0;    // an owner an ordinary user may not give
    bool bare = false; // owner or mode not kept: the volume stores none
};

// The kind of the volume that holds an item, by what a FUSE driver called itself.
constexpr long cfFuseMagic = 0x65735546;
constexpr long cfMsdosMagic = 0x4d44;
constexpr long cfExfatMagic = 0x2011BAB0;

// The type column of /proc/self/mountinfo for the volume `device` ("fuse.fusefat"), or "".
void cfMountType(dev_t device, char *type, size_t size)
{
    type[0] = 0;
    const int fd = ::open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    // Bounded: a table of mounts is small; past the cap the volume stays unknown.
    constexpr size_t cap = size_t(4) << 20;
    CfBuffer text;
    size_t used = 0;
    for (;;) {
        if (used + 65536 + 1 > text.size && (used + 65536 + 1 > cap || !text.reserve(used + 65536 + 1)))
            break;
        const ssize_t n = ::read(fd, text.bytes + used, 65536);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        used += size_t(n);
    }
    ::close(fd);
    if (!text.bytes)
        return;
    text.bytes[used] = 0;
    char wanted[32];
    snprintf(wanted, sizeof wanted, " %u:%u ", major(device), minor(device));
    for (char *line = text.bytes; line && *line;) {
        char *end = strchr(line, '\n');
        if (end)
            *end = 0;
        // "id parent major:minor root point options… - type source super-options"
        const char *first = strchr(line, ' ');
        const char *second = first ? strchr(first + 1, ' ') : nullptr;
        if (second && strncmp(second, wanted, strlen(wanted)) == 0) {
            if (const char *dash = strstr(line, " - ")) {
                const char *from = dash + 3;
                size_t length = strcspn(from, " ");
                if (length >= size)
                    length = size - 1;
                memcpy(type, from, length);
                type[length] = 0;
            }
        }
        line = end ? end + 1 : nullptr;
    }
}

// What a volume can hold, by its kind: FAT or exFAT (kernel or FUSE drivers) store no owners
// and no modes, and FAT no file of 4 GiB or more.
struct CfVolumeKind
{
    bool fat = false;
    bool exfat = false;
};

CfVolumeKind cfVolumeKind(int fd, const char *path)
{
    CfVolumeKind kind;
    struct statfs volume {};
    if ((fd >= 0 ? ::fstatfs(fd, &volume) : ::statfs(path, &volume)) != 0)
        return kind;
    if (long(volume.f_type) == cfMsdosMagic) {
        kind.fat = true;
    } else if (long(volume.f_type) == cfExfatMagic) {
        kind.exfat = true;
    } else if (long(volume.f_type) == cfFuseMagic) {
        struct stat st {};
        if ((fd >= 0 ? ::fstat(fd, &st) : ::stat(path, &st)) != 0)
            return kind;
        char type[64];
        cfMountType(st.st_dev, type, sizeof type);
        const char *dot = strchr(type, '.');
        const char *driver = dot ? dot + 1 : "";
        kind.fat = strcmp(driver, "fusefat") == 0 || strcmp(driver, "vfat") == 0 || strcmp(driver, "msdos") == 0;
        kind.exfat = strstr(driver, "exfat") != nullptr;
    }
    return kind;
}

// FAT through fusefat renames a folder by its entry alone and loses what it held: a folder there
// is never renamed, and is built where it stays.
bool cfFolderRenameLoses(const char *path)
{
    struct statfs volume {};
    if (::statfs(path, &volume) != 0 || long(volume.f_type) != cfFuseMagic)
        return false;
    struct stat st {};
    if (::stat(path, &st) != 0)
        return false;
    char type[64];
    cfMountType(st.st_dev, type, sizeof type);
    return strcmp(type, "fuse.fusefat") == 0;
}

// The largest file a FAT volume holds.
constexpr int64_t cfFatLargest = (int64_t(1) << 32) - 1;

// The largest file the volume that holds `folder` (opened, or by its path) can take, when its
// kind tells; -1: no limit known. Not pathconf(_PC_FILESIZEBITS): the C library answers 32 bits
// for tmpfs and for every FUSE volume, whatever they hold.
int64_t cfFileSizeLimit(int folder, const char *path)
{
    return cfVolumeKind(folder, path).fat ? cfFatLargest : -1;
}

// An owner or mode call that failed with `error`: whether the volume has none to keep, where
// a refusal is no fault of the item. A driver without the call at all answers ENOSYS or
// EOPNOTSUPP; a volume of a kind that stores none refuses with whatever it likes.
bool cfStoresNone(int error, int fd, const char *path)
{
    if (error == ENOSYS || error == EOPNOTSUPP)
        return true;
    if (error != EPERM && error != EACCES && error != EINVAL)
        return false; // EIO, EROFS…: a volume in trouble, never taken for one without owners
    const CfVolumeKind kind = cfVolumeKind(fd, path);
    return kind.fat || kind.exfat;
}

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
                           const struct stat *made = nullptr, const CopyCore::Options *options = nullptr)
{
    CfMetadata result;
    const auto failed = [&](const char *call, int rc) {
        if (options && options->metadataFault)
            if (const int error = options->metadataFault(options->context, call)) {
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
    // An owner or a mode the volume cannot store at all is no failure of the item.
    const auto ownerFailed = [&](int error) {
        if (cfStoresNone(error, fd, toPath))
            result.bare = true;
        else
            cfOwnerFailed(result, error);
    };
    const auto modeFailed = [&](int error) {
        if (cfStoresNone(error, fd, toPath))
            result.bare = true;
        else
            note(error);
    };
    if (fd >= 0) {
        const bool sameOwner = made && made->st_uid == st.st_uid && made->st_gid == st.st_gid;
        if (!sameOwner && failed("fchown", ::fchown(fd, st.st_uid, st.st_gid))) {
            ownerFailed(errno);
            mode &= ~mode_t(S_ISUID | S_ISGID); // never set-ID under another owner
        }
        bool anyXattr = true;
        note(cfCopyXattrs(fromFd, fd, fromPath, toPath, &anyXattr));
        // An ACL among the attributes may have moved the mode: then it is set all the same.
        if ((!sameOwner || anyXattr || (made->st_mode & 07777) != mode) && failed("fchmod", ::fchmod(fd, mode)))
            modeFailed(errno);
        if (failed("futimens", ::futimens(fd, times)))
            note(errno);
    } else {
        if (::lchown(toPath, st.st_uid, st.st_gid) != 0) {
            ownerFailed(errno);
            mode &= ~mode_t(S_ISUID | S_ISGID);
        }
        note(cfCopyXattrs(-1, -1, fromPath, toPath));
        if (!S_ISLNK(st.st_mode) && ::chmod(toPath, mode) != 0)
            modeFailed(errno);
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
int cfCopyRange(int in, int out, const CopyCore::Options &options, off_t start, off_t end, int64_t &copied,
                bool &useRange)
{
    const int64_t block = options.blockSize > 0 ? options.blockSize : 8 * 1024 * 1024;
    off_t inAt = start;
    off_t outAt = start;
    CfBuffer buffer;
    for (;;) {
        if (end >= 0 && inAt >= end)
            return 0;
        if (options.fault)
            if (const int error = options.fault(options.context, copied))
                return error;
        const size_t want = size_t(end >= 0 ? cfMin(block, end - inAt) : block);
        ssize_t n = -1;
        if (useRange) {
            n = ::copy_file_range(in, &inAt, out, &outAt, want, 0);
            if (n < 0 && (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP)) {
                useRange = false;
                continue;
            }
        } else {
            const size_t size = size_t(cfMin(int64_t(want), 1 << 20));
            if (!buffer.reserve(size))
                return ENOMEM;
            n = ::pread(in, buffer.bytes, size, inAt);
            if (n > 0) {
                if (const int error = cfWriteAll(out, buffer.bytes, n, &outAt))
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
        if (options.status && !options.status(options.context, copied))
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

bool cfHasHoles(const struct stat &st)
{
    return st.st_size > 0 && int64_t(st.st_blocks) * 512 < int64_t(st.st_size);
}

// `keepHoles` false: a file with holes is written whole, its holes as zeros.
int cfCopyData(int in, int out, const CopyCore::Options &options, const struct stat &st, dev_t toDevice, bool keepHoles = true)
{
    if ((options.flags & CopyCore::clone) && !options.fault && cfClone(in, out, st.st_dev, toDevice)) {
        if (options.status && !options.status(options.context, st.st_size))
            return ECANCELED;
        return 0;
    }
    int64_t copied = 0;
    bool useRange = true;
    // Fewer blocks than the size needs: the file has holes, and only its data is copied.
    const bool sparse = keepHoles && cfHasHoles(st);
    if (!sparse) {
        // Read ahead as for one sequential reader, as `cp` asks.
        if (st.st_size > (int64_t(128) << 10))
            ::posix_fadvise(in, 0, 0, POSIX_FADV_SEQUENTIAL);
        // Up to the size it had: no further call only to meet the end. A file that grew or was
        // rewritten meanwhile is found changed afterwards and copied again. A fault seam keeps
        // that last call, the point where tests fail a copy that fits in one block.
        const off_t end = st.st_size > 0 && !options.fault ? off_t(st.st_size) : -1;
        return cfCopyRange(in, out, options, 0, end, copied, useRange);
    }
    // A hole counts as done; with a block size asked for (the slow mode), block by block.
    const auto skipHole = [&](off_t from, off_t to) {
        const int64_t step = options.blockSize > 0 ? options.blockSize : int64_t(to - from);
        for (off_t at = from; at < to;) {
            const int64_t part = cfMin(step, to - at);
            copied += part;
            at += off_t(part);
            if (options.blockSize > 0 && options.status && !options.status(options.context, copied))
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
    if (::ftruncate(out, cfMaxOff(st.st_size, reached)) != 0)
        return errno;
    if (options.status && !options.status(options.context, st.st_size))
        return ECANCELED;
    return 0;
}

// ".<name>.tessaran-XXXXXX" beside `to`, malloc'd.
char *cfTemporaryPath(const char *to)
{
    const char *name = cfLastName(to);
    const size_t folderLength = size_t(name - to);
    // Within NAME_MAX: a long name gives up its end, the tag and the random part stay whole.
    size_t nameLength = strlen(name);
    if (nameLength > 255 - 1 - cfTagLength - cfRandomLength)
        nameLength = 255 - 1 - cfTagLength - cfRandomLength;
    char *path = static_cast<char *>(::malloc(folderLength + 1 + nameLength + cfTagLength + cfRandomLength + 1));
    if (!path)
        return nullptr;
    static const char alphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    unsigned char random[cfRandomLength];
    cfRandomBytes(random, sizeof random);
    char *at = path;
    memcpy(at, to, folderLength);
    at += folderLength;
    *at++ = '.';
    memcpy(at, name, nameLength);
    at += nameLength;
    memcpy(at, cfTemporaryTag, cfTagLength);
    at += cfTagLength;
    for (const unsigned char byte : random)
        *at++ = alphabet[byte % (sizeof alphabet - 1)];
    *at = 0;
    return path;
}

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

int copyMetadata(const char *from, const char *to, int *ownerError, bool *bareVolume)
{
    struct stat st {};
    if (::lstat(from, &st) != 0)
        return errno;
    const CfMetadata applied = cfApplyMetadata(-1, from, to, st, -1);
    if (ownerError)
        *ownerError = applied.owner;
    if (bareVolume)
        *bareVolume = applied.bare;
    return applied.failure;
}

void setLinkThroughProc(bool on)
{
    cfStore(g_linkThroughProc, on);
}

bool isTemporaryName(const char *name, size_t length)
{
    const size_t tail = cfTagLength + cfRandomLength;
    return length > tail + 1 && name[0] == '.' && memcmp(name + length - tail, cfTemporaryTag, cfTagLength) == 0;
}

int removeStaleTemporaries(const char *folder, bool *stagingSeen)
{
    const int dirFd = ::open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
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
        if (!isTemporaryName(entry->d_name, strlen(entry->d_name)))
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
        const bool known = ::fstat(fd, &st) == 0;
        if (known && S_ISDIR(st.st_mode) && stagingSeen)
            *stagingSeen = true;
        const bool stale = known && S_ISREG(st.st_mode) && ::fcntl(fd, F_OFD_SETLK, &lock) == 0
                           && !(st.st_size == 0 && now.tv_sec - st.st_ctim.tv_sec < 5);
        if (stale && ::unlinkat(dirFd, entry->d_name, 0) == 0)
            ++removed;
        ::close(fd);
    }
    ::closedir(dir);
    return removed;
}

int renameNoReplace(const char *a, const char *b)
{
    if (!linklessVolume()) {
        if (::renameat2(AT_FDCWD, a, AT_FDCWD, b, RENAME_NOREPLACE) == 0)
            return 0;
        if (errno != EINVAL && errno != ENOSYS)
            return errno;
    }
    // File systems without RENAME_NOREPLACE: link() refuses an existing target, which keeps the
    // no-replace promise for files. Folders cannot be hard-linked; check-then-rename is the best left.
    struct stat st {};
    if (::lstat(a, &st) != 0)
        return errno;
    if (!S_ISDIR(st.st_mode)) {
        int linked = -1;
        if (linklessVolume())
            errno = EPERM;
        else
            linked = ::link(a, b);
        if (linked == 0) {
            ::unlink(a);
            return 0;
        }
        if (errno != EPERM && errno != EMLINK && errno != EOPNOTSUPP && errno != ENOSYS)
            return errno; // EEXIST among them
        return cfRenameOverPlaceholder(a, b);
    }
    if (::lstat(b, &st) == 0)
        return EEXIST;
    if (cfFolderRenameLoses(a))
        return EOPNOTSUPP;
    if (::rename(a, b) != 0)
        return errno;
    return 0;
}

bool folderRenameLoses(const char *path)
{
    return cfFolderRenameLoses(path);
}

int nameRefusal(const char *path, int code)
{
    if (code != EINVAL && code != EPERM)
        return code;
    const char *slash = strrchr(path, '/');
    const size_t folderLength = !slash ? 1 : size_t(slash - path);
    char probe[4096 + 64];
    if (folderLength + 64 > sizeof probe)
        return code;
    if (slash)
        memcpy(probe, path, folderLength);
    else
        probe[0] = '.';
    for (int attempt = 0; attempt < 8; ++attempt) {
        unsigned char random[8];
        cfRandomBytes(random, sizeof random);
        uint64_t value = 0;
        for (const unsigned char byte : random)
            value = value << 8 | byte;
        snprintf(probe + folderLength, sizeof probe - folderLength, "/.tessaran-name-%llx", static_cast<unsigned long long>(value));
        const int fd = ::open(probe, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::close(fd);
            ::unlink(probe);
            return EILSEQ;
        }
        if (errno != EEXIST)
            break;
    }
    return code;
}

void setLinklessVolume(bool on, void (*nameTaken)(void *context, const char *to), void *context)
{
    pthread_mutex_lock(&g_ccLinklessMutex);
    g_ccLinkless = on;
    g_ccNameTaken = nameTaken;
    g_ccNameTakenContext = context;
    pthread_mutex_unlock(&g_ccLinklessMutex);
}

bool linklessVolume()
{
    pthread_mutex_lock(&g_ccLinklessMutex);
    const bool on = g_ccLinkless;
    pthread_mutex_unlock(&g_ccLinklessMutex);
    return on;
}

} // namespace CopyCore
