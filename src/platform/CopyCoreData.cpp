#include "platform/CopyCoreParts.h"

#include <errno.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

using namespace CopyCoreParts;

// The bytes of a file: cloned, copied in the kernel or through a buffer, its holes kept or written out.

namespace {

int64_t cfMin(int64_t a, int64_t b)
{
    return a < b ? a : b;
}

off_t cfMaxOff(off_t a, off_t b)
{
    return a > b ? a : b;
}

// A write refused on a file already open for writing is no question of rights: fusefat answers
// EPERM when its volume has no free cluster left. Where the volume has no room for what was
// written, that is what is told.
int cfWriteError(int out, int error, size_t wanted)
{
    if (error != EPERM && error != EACCES)
        return error;
    struct statvfs volume {};
    if (::fstatvfs(out, &volume) == 0 && uint64_t(volume.f_bavail) * uint64_t(volume.f_frsize) < wanted)
        return ENOSPC;
    return error;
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
            return cfWriteError(out, errno, size_t(n - written));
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
            return useRange ? cfWriteError(out, errno, want) : errno;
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

} // namespace

namespace CopyCoreParts {

bool cfHasHoles(const struct stat &st)
{
    return st.st_size > 0 && int64_t(st.st_blocks) * 512 < int64_t(st.st_size);
}

// `keepHoles` false: a file with holes is written whole, its holes as zeros.
int cfCopyData(int in, int out, const CopyCore::Options &options, const struct stat &st, dev_t toDevice, bool keepHoles)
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

} // namespace CopyCoreParts
