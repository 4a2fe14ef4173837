#include "platform/CopyCoreParts.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/vfs.h>
#include <unistd.h>

using namespace CopyCoreParts;

// What the volume that holds an item can keep: FAT and exFAT, through the kernel or FUSE.

namespace {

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

} // namespace

namespace CopyCoreParts {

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

} // namespace CopyCoreParts

namespace CopyCore {

bool folderRenameLoses(const char *path)
{
    return cfFolderRenameLoses(path);
}

} // namespace CopyCore
