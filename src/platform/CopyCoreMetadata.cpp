#include "platform/CopyCoreParts.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

using namespace CopyCoreParts;

// What an item carries besides its data: owner, mode, extended attributes and times.

namespace {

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

// As `cp -a`: an ordinary user cannot give a file away, which is no failure of a copy; a refusal
// to root, or any other error, is.
void cfOwnerFailed(CfMetadata &result, int error)
{
    if ((error == EPERM || error == EINVAL) && ::geteuid() != 0)
        result.owner = error;
    else if (!result.failure)
        result.failure = error;
}

} // namespace

namespace CopyCoreParts {

// Owner where permitted, then mode with special bits, xattrs, then times to the nanosecond. Each
// call that fails is reported, none dropped in silence. `made`, the new file's own fstat when
// known: an owner or a mode it has already is not set again.
CfMetadata cfApplyMetadata(int fd, const char *fromPath, const char *toPath, const struct stat &st, int fromFd,
                           const struct stat *made, const CopyCore::Options *options)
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

} // namespace CopyCoreParts

namespace CopyCore {

int copyExtendedAttributes(int from, int to)
{
    return cfCopyXattrs(from, to, nullptr, nullptr);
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

} // namespace CopyCore
