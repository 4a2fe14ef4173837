#pragma once

// The copy of one item on C calls alone: no Qt and nothing of the C++ library at run time, so
// that the executable, which loads neither, copies a plain file itself. CopyFile is its face for
// the rest of the program; the file system's plain helpers (the no-replace rename, a refused
// name, the test seam of a volume without hard links) live here too, for the same reason.
#include <stddef.h>
#include <stdint.h>
#include <sys/types.h>

struct stat;

namespace CopyCore {

enum Flag
{
    data = 1,
    metadata = 2,
    exclusive = 4,
    noFollow = 8,
    clone = 16,
    // The destination's folder is the caller's own and seen by nobody yet (a folder copied whole
    // under a hidden name before it takes its own): a file is made under its name there at once.
    unseenFolder = 32,
    // An attribute the destination refuses fails the copy: nothing takes the final name.
    attributesOrNothing = 64,
    all = data | metadata,
};

struct Stamp
{
    uint64_t device = 0;
    uint64_t inode = 0;
    int64_t size = -1;
    int64_t changed = 0; // ns
};
Stamp stampOf(const struct ::stat &st);

// The seams are function pointers with `context` as their first argument; null: none.
struct Options
{
    int flags = all | exclusive | noFollow;
    int64_t blockSize = 0;
    bool sync = false;
    const struct ::stat *sourceStat = nullptr;
    int fromFolder = -1;
    int toFolder = -1;
    void *context = nullptr;
    bool (*status)(void *context, int64_t copied) = nullptr;
    int (*fault)(void *context, int64_t copied) = nullptr;
    void (*written)(void *context, int fd) = nullptr;
    int (*metadataFault)(void *context, const char *call) = nullptr;
};

struct Result
{
    int error = 0;
    int attributeError = 0;
    int ownerError = 0;
    bool sourceChanged = false;
    bool destinationShort = false;
    bool bareVolume = false;
    int64_t sizeLimit = -1;
    Stamp source;
};

Result copyFile(const char *from, const char *to, const Options &options);
int copyMetadata(const char *from, const char *to, int *ownerError, bool *bareVolume = nullptr);
// The extended attributes (POSIX ACLs among them) of one open file onto another: 0 or the errno of
// the first value the destination refused (the SELinux label aside, which belongs to the place).
int copyExtendedAttributes(int from, int to);
void setLinkThroughProc(bool on);
bool isTemporaryName(const char *name, size_t length);
// Removes the temporaries of copies that died in `folder` (those no live copy holds locked); the
// number removed. `stagingSeen`, when given, is set when a folder under such a name is there.
int removeStaleTemporaries(const char *folder, bool *stagingSeen = nullptr);

// 0 or the errno. Without RENAME_NOREPLACE on the volume a file is linked and its old name
// removed, or without hard links renamed over an empty placeholder of ours; a folder is renamed
// after a check.
int renameNoReplace(const char *from, const char *to);
// Whether renaming a folder on the volume of `path` loses what it holds (FAT through fusefat):
// renameNoReplace then refuses a folder there with EOPNOTSUPP.
bool folderRenameLoses(const char *path);
// For a create at `path` that failed with `code` (EINVAL or EPERM, as FAT answers both a name it
// cannot store and a folder one may not write to): EILSEQ when a plain name in the same folder can
// be created, else `code`.
int nameRefusal(const char *path, int code);

// Test seam: a volume without RENAME_NOREPLACE and without hard links. `nameTaken`, when set,
// runs right after a fallback has taken the final name for its item.
void setLinklessVolume(bool on, void (*nameTaken)(void *context, const char *to), void *context);
bool linklessVolume();

} // namespace CopyCore
