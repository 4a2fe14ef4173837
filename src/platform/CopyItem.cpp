#include "platform/CopyItem.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

FileSystem::Error copyItemError(int code)
{
    return FileSystem::Error{code, FileSystem::errorText(code)};
}

std::optional<FileSystem::Error> copyItemFile(const QByteArray &from, const QByteArray &to, mode_t mode)
{
    const int in = ::open(from.constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return copyItemError(errno);
    const int out = ::open(to.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode & 07777);
    if (out < 0) {
        const int code = errno;
        ::close(in);
        return copyItemError(code);
    }
    char buffer[64 * 1024];
    int failure = 0;
    for (;;) {
        const ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n == 0)
            break;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            failure = errno;
            break;
        }
        for (ssize_t done = 0; done < n && !failure;) {
            const ssize_t w = ::write(out, buffer + done, static_cast<size_t>(n - done));
            if (w < 0 && errno != EINTR)
                failure = errno;
            else if (w > 0)
                done += w;
        }
        if (failure)
            break;
    }
    ::close(in);
    if (!failure)
        ::fchmod(out, mode & 07777);
    if (::close(out) != 0 && !failure)
        failure = errno;
    if (failure) {
        ::unlink(to.constData());
        return copyItemError(failure);
    }
    return std::nullopt;
}

std::optional<FileSystem::Error> copyItemAt(const QByteArray &from, const QByteArray &to, bool *created = nullptr)
{
    struct stat st {};
    if (::lstat(from.constData(), &st) != 0)
        return copyItemError(errno);
    if (S_ISLNK(st.st_mode)) {
        QByteArray target(st.st_size > 0 ? st.st_size + 1 : 4096, '\0');
        const ssize_t n = ::readlink(from.constData(), target.data(), static_cast<size_t>(target.size()));
        if (n < 0)
            return copyItemError(errno);
        target.truncate(n);
        if (::symlink(target.constData(), to.constData()) != 0)
            return copyItemError(errno);
        if (created)
            *created = true;
        return std::nullopt;
    }
    if (S_ISREG(st.st_mode)) {
        auto failure = copyItemFile(from, to, st.st_mode);
        if (created && !failure)
            *created = true;
        return failure; // a file that failed half-way is already unlinked
    }
    if (!S_ISDIR(st.st_mode))
        return copyItemError(ENOTSUP);
    if (::mkdir(to.constData(), 0700) != 0)
        return copyItemError(errno);
    if (created)
        *created = true;
    DIR *dir = ::opendir(from.constData());
    if (!dir)
        return copyItemError(errno);
    std::optional<FileSystem::Error> failure;
    while (const dirent *entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name == "." || name == "..")
            continue;
        if ((failure = copyItemAt(from + '/' + name, to + '/' + name)))
            break;
    }
    ::closedir(dir);
    if (!failure)
        ::chmod(to.constData(), st.st_mode & 07777);
    return failure;
}

} // namespace

namespace FileSystem {

std::optional<Error> copyItem(const QString &from, const QString &to)
{
    bool created = false;
    auto failure = copyItemAt(QFile::encodeName(from), QFile::encodeName(to), &created);
    // Only clean up what this call made; an item that was already there is someone else's.
    if (failure && created)
        removeTree(to);
    return failure;
}

std::optional<Error> removeTree(const QString &path)
{
    return removeTree(QFile::encodeName(path));
}

std::optional<Error> removeTree(const QByteArray &name)
{
    struct stat st {};
    if (::lstat(name.constData(), &st) != 0)
        return errno == ENOENT ? std::nullopt : std::optional<Error>(copyItemError(errno));
    if (!S_ISDIR(st.st_mode))
        return ::unlink(name.constData()) == 0 ? std::nullopt : std::optional<Error>(copyItemError(errno));
    if (DIR *dir = ::opendir(name.constData())) {
        // Children by their bytes: a name that is no UTF-8 would not survive a round trip.
        while (const dirent *entry = ::readdir(dir)) {
            const QByteArray child(entry->d_name);
            if (child != "." && child != "..")
                removeTree(name + '/' + child);
        }
        ::closedir(dir);
    }
    return ::rmdir(name.constData()) == 0 ? std::nullopt : std::optional<Error>(copyItemError(errno));
}

} // namespace FileSystem
