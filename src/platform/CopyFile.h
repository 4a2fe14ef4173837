#pragma once

#include <QString>

#include <functional>

// One item copied as the platform's copyfile does it: data (cloned when asked and possible),
// metadata as `cp -a` keeps it, links as links, special files made anew (never opened). The
// destination is created exclusively and kept 0600 until it is complete.
namespace CopyFile {

enum Flag
{
    data = 1,
    metadata = 2,
    exclusive = 4,
    noFollow = 8,
    clone = 16,
    all = data | metadata,
};

struct Options
{
    int flags = all | exclusive | noFollow;
    qint64 blockSize = 0; // 0: the system's choice; slow mode uses 1 MiB
    bool sync = false;    // fsync before closing (a move deletes its source only after this)
    // After every block, with the bytes copied so far; false stops the copy (ECANCELED).
    std::function<bool(qint64 copied)> status;
    // Fault seam for tests: called before each block with the bytes copied so far; a non-zero
    // errno fails the copy there.
    std::function<int(qint64 copied)> fault;
};

// 0, or the errno of the failure. On failure a destination this call created is removed;
// nothing it did not create is touched.
int copy(const QString &from, const QString &to, const Options &options = {});
// Only the metadata of a folder (after its content was copied).
int copyMetadata(const QString &from, const QString &to);

} // namespace CopyFile
