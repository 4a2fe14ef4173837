#include "platform/CopyCoreParts.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

using namespace CopyCoreParts;

// The names of a copy: its temporary beside the destination and the clean-up of those dead copies
// left, the rename into the final name that never replaces, and a name the volume refuses.

namespace {

const char cfTemporaryTag[] = ".tessaran-";
constexpr size_t cfTagLength = sizeof cfTemporaryTag - 1;
constexpr size_t cfRandomLength = 6;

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

} // namespace

namespace CopyCoreParts {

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

} // namespace CopyCoreParts

namespace {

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

} // namespace

namespace CopyCoreParts {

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

} // namespace CopyCoreParts

namespace CopyCore {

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
