#include "files/windows/DeepSearch.h"

#include "files/engine/FileSorting.h"
#include "platform/Dispatch.h"
#include "platform/Workspace.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>


namespace {

// One record as getdents64 fills it.
struct DeepSearchDirent
{
    ino64_t d_ino;
    off64_t d_off;
    unsigned short d_reclen;
    unsigned char d_type;
    char d_name[1];
};

double deepSearchRealClock()
{
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return double(timer.nsecsElapsed()) / 1e9;
}

// Deliveries come from the walk's thread: always the real main loop, whatever scheduler a test
// installed for timers.
void deepSearchMain(std::function<void()> fn)
{
    if (QCoreApplication *app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, std::move(fn), Qt::QueuedConnection);
}

} // namespace

std::shared_ptr<DeepSearch> DeepSearch::make(const QUrl &root, const QString &query, bool includeHidden)
{
    return std::shared_ptr<DeepSearch>(new DeepSearch(root, query, includeHidden));
}

DeepSearch::DeepSearch(const QUrl &root, const QString &query, bool includeHidden)
    : m_root(root), m_query(query), m_includeHidden(includeHidden)
{
}

void DeepSearch::start()
{
    m_running = true;
    std::weak_ptr<DeepSearch> weak = weak_from_this();
    const QString root = m_root.toLocalFile();
    const QString query = m_query;
    const bool hidden = m_includeHidden;
    const bool names = namesOnly;
    Clock walkClock = clock ? clock : Clock(&deepSearchRealClock);
    Dispatch::globalAsync(
        [weak, root, query, hidden, names, walkClock] { walk(weak, root, query, hidden, names, walkClock); });
}

void DeepSearch::cancel()
{
    {
        std::lock_guard lock(m_lock);
        m_cancelled = true;
    }
    m_running = false;
}

bool DeepSearch::isCancelled() const
{
    std::lock_guard lock(m_lock);
    return m_cancelled;
}

void DeepSearch::walk(std::weak_ptr<DeepSearch> weak, QString root, QString query, bool includeHidden,
                      bool namesOnly, Clock clock)
{
    QList<FileItemPtr> pending;
    int count = 0;
    double lastDelivery = clock();

    auto finish = [&weak, &pending](bool truncated) {
        QList<FileItemPtr> batch = pending;
        deepSearchMain([weak, batch, truncated] {
            std::shared_ptr<DeepSearch> search = weak.lock();
            if (!search || search->isCancelled())
                return;
            search->m_running = false;
            search->m_truncated = truncated;
            if (search->onBatch)
                search->onBatch(batch, true);
        });
    };

    // Each folder is opened by its name inside its parent's open descriptor and each entry tested
    // by its name alone, so a folder deep down costs what one near the root does; the location is
    // the path the walk took, which is the resolved one, as links are never followed.
    const int rootFd = ::open(QFile::encodeName(root).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (rootFd < 0) {
        finish(false);
        return;
    }
    const QString rootPrefix = root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/');

    struct Subfolder
    {
        QByteArray raw;
        QString relative;
    };
    struct Frame
    {
        int fd = -1;              // open while subfolders are still to be listed
        QString relative;         // from the root, "" for the root itself
        std::vector<Subfolder> subfolders;
        size_t next = 0;
    };
    // Past this depth a folder's descriptor is let go once it is listed and its subfolders are
    // opened by their whole path: a very deep tree must not run out of descriptors.
    constexpr size_t keptOpen = 128;

    const NameFilter::Query filter(query);
    std::vector<Frame> stack;
    auto closeAll = [&stack] {
        for (Frame &frame : stack)
            if (frame.fd >= 0)
                ::close(frame.fd);
        stack.clear();
    };
    std::vector<char> buffer(64 * 1024);

    // Lists one opened folder: its matches go out, its subfolders are kept on the frame.
    // False when the search was cancelled or reached its limit (the walk then ends).
    auto list = [&](Frame &frame) -> bool {
        const QString prefix = frame.relative.isEmpty() ? rootPrefix : rootPrefix + frame.relative + QLatin1Char('/');
        const QString location = frame.relative.isEmpty() ? QStringLiteral(".") : frame.relative;
        for (;;) {
            const long got = ::syscall(SYS_getdents64, frame.fd, buffer.data(), buffer.size());
            if (got <= 0)
                break; // the end, or unreadable from here on: what was read counts
            for (long at = 0; at < got;) {
                const auto *entry = reinterpret_cast<const DeepSearchDirent *>(buffer.data() + at);
                at += entry->d_reclen;
                const char *raw = entry->d_name;
                if (raw[0] == '.' && (raw[1] == 0 || (raw[1] == '.' && raw[2] == 0)))
                    continue;
                std::shared_ptr<DeepSearch> search = weak.lock();
                if (!search || search->isCancelled())
                    return false;
                if (!includeHidden && raw[0] == '.')
                    continue;
                const QString name = QFile::decodeName(raw);
                bool isFolder = entry->d_type == DT_DIR;
                if (entry->d_type == DT_UNKNOWN) {
                    struct stat st
                    {
                    };
                    isFolder = ::fstatat(frame.fd, raw, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
                }
                if (isFolder && !Workspace::isPackageName(name))
                    frame.subfolders.push_back(
                        {QByteArray(raw), frame.relative.isEmpty() ? name : frame.relative + QLatin1Char('/') + name});
                if (filter.matches(name)) {
                    const QString path = prefix + name;
                    auto item = std::make_shared<FileItem>(
                        QUrl::fromLocalFile(path), name,
                        namesOnly ? std::nullopt : FileItem::Values::readAt(frame.fd, raw, path, name));
                    item->location = location;
                    pending.append(item);
                    if (++count >= resultLimit) {
                        finish(true);
                        return false;
                    }
                }
                if (!pending.isEmpty() && clock() - lastDelivery > batchInterval) {
                    QList<FileItemPtr> batch = pending;
                    pending.clear();
                    lastDelivery = clock();
                    deepSearchMain([search, batch] {
                        if (search->onBatch)
                            search->onBatch(batch, false);
                    });
                }
            }
        }
        return true;
    };

    stack.push_back(Frame{rootFd, QString(), {}, 0});
    if (!list(stack.back())) {
        closeAll();
        return;
    }
    // Depth first, each folder listed in full when reached, its subfolders in the order read.
    while (!stack.empty()) {
        Frame &top = stack.back();
        if (top.next >= top.subfolders.size()) {
            if (top.fd >= 0)
                ::close(top.fd);
            stack.pop_back();
            continue;
        }
        Subfolder sub = std::move(top.subfolders[top.next++]);
        constexpr int flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
        const int fd = top.fd >= 0 ? ::openat(top.fd, sub.raw.constData(), flags)
                                   : ::open(QFile::encodeName(rootPrefix + sub.relative).constData(), flags);
        if (fd < 0)
            continue; // unreadable: skipped without a message
        stack.push_back(Frame{fd, std::move(sub.relative), {}, 0});
        Frame &frame = stack.back();
        if (!list(frame)) {
            closeAll();
            return;
        }
        if (stack.size() > keptOpen && frame.fd >= 0 && !frame.subfolders.empty()) {
            ::close(frame.fd);
            frame.fd = -1;
        }
    }
    finish(false);
}
