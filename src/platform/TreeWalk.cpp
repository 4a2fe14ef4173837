#include "platform/TreeWalk.h"

#include <atomic>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

namespace {

// One record as getdents64 fills it.
struct TreeWalkDirent
{
    ino64_t d_ino;
    off64_t d_off;
    unsigned short d_reclen;
    unsigned char d_type;
    char d_name[1];
};

constexpr int defaultKeptOpen = 128;
std::atomic<int> g_keptOpen{defaultKeptOpen};

struct Frame
{
    int fd = -1; // -1 while a deeper folder is walked past the kept depth
    int depth = 0;
    QByteArray relative;
    std::vector<QByteArray> subfolders;
    size_t next = 0;
    dev_t device = 0; // recorded when the descriptor is let go, to know it again through ".."
    ino_t inode = 0;
};

constexpr int folderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

} // namespace

namespace TreeWalk {

void setKeptOpenForTesting(int depth)
{
    g_keptOpen = depth > 0 ? depth : defaultKeptOpen;
}

Result walk(const QByteArray &root, const Visitor &visitor)
{
    Result result;
    const int rootFd = ::open(root.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (rootFd < 0)
        return result;
    result.opened = true;
    const int keptOpen = g_keptOpen;
    std::vector<char> buffer(64 * 1024);
    std::vector<Frame> stack;

    // Hands out one opened folder's entries and keeps its subfolders on its frame; false when a
    // visitor ended the walk.
    auto list = [&](Frame &frame) -> bool {
        const Folder folder{frame.fd, frame.depth, frame.relative};
        if (visitor.folder && !visitor.folder(folder))
            return false;
        for (;;) {
            const long got = ::syscall(SYS_getdents64, frame.fd, buffer.data(), buffer.size());
            if (got < 0)
                ++result.unreadable; // what was read before counts
            if (got <= 0)
                return true;
            for (long at = 0; at < got;) {
                const auto *entry = reinterpret_cast<const TreeWalkDirent *>(buffer.data() + at);
                at += entry->d_reclen;
                const char *name = entry->d_name;
                if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
                    continue;
                bool isFolder = entry->d_type == DT_DIR;
                if (entry->d_type == DT_UNKNOWN) {
                    struct stat st
                    {
                    };
                    isFolder = ::fstatat(frame.fd, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
                }
                const Next next = visitor.entry ? visitor.entry(folder, name, isFolder) : Next::go;
                if (next == Next::stop)
                    return false;
                if (next == Next::go && isFolder)
                    frame.subfolders.emplace_back(name);
            }
        }
    };
    // Closes a folder's descriptor, keeping what it takes to know the folder again.
    auto letGo = [](Frame &frame) {
        struct stat st
        {
        };
        if (::fstat(frame.fd, &st) != 0)
            return false;
        frame.device = st.st_dev;
        frame.inode = st.st_ino;
        ::close(frame.fd);
        frame.fd = -1;
        return true;
    };
    auto letGoOfOne = [&stack, &letGo] {
        for (size_t i = 0; i + 1 < stack.size(); ++i)
            if (stack[i].fd >= 0 && letGo(stack[i]))
                return true;
        return false;
    };
    auto closeAll = [&stack] {
        for (const Frame &frame : stack)
            if (frame.fd >= 0)
                ::close(frame.fd);
        stack.clear();
    };

    stack.push_back(Frame{rootFd, 0, QByteArray(), {}, 0});
    if (!list(stack.back())) {
        closeAll();
        result.stopped = true;
        return result;
    }
    // Depth first, each folder listed in full when reached, its subfolders in the order read.
    while (!stack.empty()) {
        Frame &top = stack.back();
        if (top.next >= top.subfolders.size()) {
            const int done = top.fd;
            stack.pop_back();
            if (!stack.empty() && stack.back().fd < 0) {
                // Back up through "..", which must be the folder left on the way down: a tree
                // moved meanwhile loses what was still to walk there, never walks elsewhere.
                Frame &parent = stack.back();
                int up = done >= 0 ? ::openat(done, "..", folderFlags) : -1;
                struct stat st
                {
                };
                if (up >= 0 && (::fstat(up, &st) != 0 || st.st_dev != parent.device || st.st_ino != parent.inode)) {
                    ::close(up);
                    up = -1;
                }
                if (up < 0) {
                    ++result.unreadable;
                    parent.next = parent.subfolders.size();
                }
                parent.fd = up;
            }
            if (done >= 0)
                ::close(done);
            continue;
        }
        const QByteArray name = std::move(top.subfolders[top.next++]);
        int fd = ::openat(top.fd, name.constData(), folderFlags);
        // Out of descriptors (a low limit, or other threads' files): let go of kept ones, the
        // shallowest first, and come back to them through ".." later.
        while (fd < 0 && (errno == EMFILE || errno == ENFILE) && letGoOfOne())
            fd = ::openat(top.fd, name.constData(), folderFlags);
        if (fd < 0) {
            ++result.unreadable;
            continue;
        }
        // Deep down only the current folder stays open.
        if (top.depth >= keptOpen)
            letGo(top);
        QByteArray relative = top.relative.isEmpty() ? name : top.relative + '/' + name;
        stack.push_back(Frame{fd, top.depth + 1, std::move(relative), {}, 0});
        if (!list(stack.back())) {
            closeAll();
            result.stopped = true;
            return result;
        }
    }
    return result;
}

} // namespace TreeWalk
