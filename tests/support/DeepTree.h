#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <algorithm>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

// A chain of folders made through descriptors, so it may go deeper than a path can name;
// `atLevel` is called in each new folder (level 1 is the first below `root`) to put files there.
inline bool makeDeepChain(const QString &root, int depth, const QByteArray &name,
                          const std::function<void(int folderFd, int level)> &atLevel = {})
{
    int fd = ::open(QFile::encodeName(root).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (int level = 1; fd >= 0 && level <= depth; ++level) {
        const QByteArray folder = name + QByteArray::number(level);
        const int next = ::mkdirat(fd, folder.constData(), 0755) == 0
                             ? ::openat(fd, folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)
                             : -1;
        ::close(fd);
        fd = next;
        if (fd >= 0 && atLevel)
            atLevel(fd, level);
    }
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

inline void writeFileAt(int folderFd, const char *name, const QByteArray &bytes)
{
    const int fd = ::openat(folderFd, name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    [[maybe_unused]] const ssize_t written = ::write(fd, bytes.constData(), size_t(bytes.size()));
    ::close(fd);
}

// How many descriptors the process has open now.
inline int openDescriptorCount()
{
    int count = 0;
    if (DIR *dir = ::opendir("/proc/self/fd")) {
        while (const dirent *entry = ::readdir(dir))
            count += entry->d_name[0] != '.';
        ::closedir(dir);
        --count; // the listing's own
    }
    return count;
}

// Holds the process's descriptor limit at a few more than it has open, for the scope's length.
class FewDescriptors
{
public:
    explicit FewDescriptors(int spare)
    {
        ::getrlimit(RLIMIT_NOFILE, &m_saved);
        // Descriptors are handed out lowest first, so the limit must clear the highest one open.
        int highest = 0;
        if (DIR *dir = ::opendir("/proc/self/fd")) {
            while (const dirent *entry = ::readdir(dir))
                highest = std::max(highest, std::atoi(entry->d_name));
            ::closedir(dir);
        }
        rlimit few = m_saved;
        few.rlim_cur = rlim_t(highest + 1 + spare);
        ::setrlimit(RLIMIT_NOFILE, &few);
    }
    ~FewDescriptors() { ::setrlimit(RLIMIT_NOFILE, &m_saved); }
    FewDescriptors(const FewDescriptors &) = delete;
    FewDescriptors &operator=(const FewDescriptors &) = delete;

private:
    rlimit m_saved{};
};

// QTemporaryDir cannot take away a tree deeper than a path may be long; rm can.
inline void removeDeepTree(const QString &root)
{
    const QByteArray command = "rm -rf -- '" + QFile::encodeName(root) + "'";
    [[maybe_unused]] const int status = std::system(command.constData());
}
