#pragma once

#include "platform/CopyCore.h"
#include "platform/FileSystem.h"

#include <QByteArray>
#include <QString>

#include <functional>

struct stat;

// One item copied as the platform's copyfile does it: data (cloned when asked and possible, holes
// kept), metadata as `cp -a` keeps it, links as links, special files made anew (never opened).
// A file is written under a hidden temporary name beside its final one (".<name>.tessaran-XXXXXX",
// locked while it is written), or a small one without any name, and renamed or linked into place
// only once its data, attributes and times are there: a copy that is cancelled or killed never
// leaves a truncated file under a final name. A file that changes while it is copied is copied
// again, and one whose copy the destination does not hold whole never takes its final name.
namespace CopyFile {

// The core's flags (platform/CopyCore.h), by their names here.
using Flag = CopyCore::Flag;
using enum CopyCore::Flag;

struct Options
{
    int flags = all | exclusive | noFollow;
    qint64 blockSize = 0; // 0: the system's choice; slow mode uses 1 MiB
    bool sync = false;    // fsync before the rename
    // The caller's own stat of `from` (lstat with noFollow), taken just before: not read again.
    const struct ::stat *sourceStat = nullptr;
    // The opened folders that hold `from` and `to` (-1: none): a file's data is opened, made and
    // linked in through them by its last name, without a walk of the whole path each time. The
    // paths still name the items for everything else.
    int fromFolder = -1;
    int toFolder = -1;
    // After every block, with the bytes copied so far; false stops the copy (ECANCELED).
    std::function<bool(qint64 copied)> status;
    // Fault seam for tests: called before each block with the bytes copied so far; a non-zero
    // errno fails the copy there.
    std::function<int(qint64 copied)> fault;
    // Test seams: called with the destination's descriptor once its data is written; called
    // before "fchown", "fchmod" and "futimens" of a file, a non-zero errno fails that call.
    std::function<void(int fd)> written;
    std::function<int(const char *call)> metadataFault;
};

struct Result
{
    int error = 0;          // errno: nothing was made under the final name
    int attributeError = 0; // errno of an attribute (extended, mode, times, owner) the destination refused; the item was made
    // An owner an ordinary user may not give (a file of another user): as for `cp -a`, no failure
    // of a copy, but the item did not arrive as it was.
    int ownerError = 0;
    bool sourceChanged = false;    // the source changed during every attempt to copy it (error EAGAIN)
    bool destinationShort = false; // the destination did not hold every byte written (error EIO)
    // Owner or mode not kept because the volume stores none (FAT, exFAT): no failure of the item.
    bool bareVolume = false;
    // With error EFBIG: the largest file the destination volume holds, when its kind tells.
    qint64 sizeLimit = -1;
    FileSystem::Stamp source;      // the source as it was copied
    explicit operator bool() const { return error || attributeError; }
};

// On failure a destination this call created is removed; nothing it did not create is touched.
Result copyFile(const QByteArray &from, const QByteArray &to, const Options &options = {});
// 0, or the errno of the failure (an attribute failure included).
int copy(const QString &from, const QString &to, const Options &options = {});
// Only the metadata of a folder (after its content was copied): 0 or the errno of an attribute
// that could not be set; `ownerError` and `bareVolume` as in Result.
int copyMetadata(const QByteArray &from, const QByteArray &to, int *ownerError = nullptr, bool *bareVolume = nullptr);
int copyMetadata(const QString &from, const QString &to);

// Links an unnamed small file through its /proc name, as a kernel that refuses an ordinary user
// the direct link makes it; for tests.
void setLinkThroughProc(bool on);

// Whether a name (the last component) is one of our temporary names.
bool isTemporaryName(const QByteArray &name);
// Removes the temporaries of copies that died in `folder`: those no live copy holds locked.
// The number removed.
int removeStaleTemporaries(const QByteArray &folder);

} // namespace CopyFile
