#pragma once

// What the parts of CopyCore share: its names, the volume's kind, the metadata and the data. Only
// the CopyCore*.cpp files include this; like them it stays on C calls alone.
#include "platform/CopyCore.h"

#include <stdlib.h>

namespace CopyCoreParts {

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

struct CfMetadata
{
    int failure = 0;  // errno of the first attribute that could not be set
    int owner = 0;    // an owner an ordinary user may not give
    bool bare = false; // owner or mode not kept: the volume stores none
};

// The largest file a FAT volume holds.
constexpr int64_t cfFatLargest = (int64_t(1) << 32) - 1;

// The folder of a path, malloc'd; the last component of a path, in place.
char *cfFolderOf(const char *to);
const char *cfLastName(const char *path);
// ".<name>.tessaran-XXXXXX" beside `to`, malloc'd.
char *cfTemporaryPath(const char *to);

bool cfFolderRenameLoses(const char *path);
int64_t cfFileSizeLimit(int folder, const char *path);
bool cfStoresNone(int error, int fd, const char *path);

CfMetadata cfApplyMetadata(int fd, const char *fromPath, const char *toPath, const struct ::stat &st, int fromFd,
                           const struct ::stat *made = nullptr, const CopyCore::Options *options = nullptr);

bool cfHasHoles(const struct ::stat &st);
int cfCopyData(int in, int out, const CopyCore::Options &options, const struct ::stat &st, dev_t toDevice,
               bool keepHoles = true);

} // namespace CopyCoreParts
