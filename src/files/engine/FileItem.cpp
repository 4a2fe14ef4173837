#include "files/engine/FileItem.h"

#include "files/engine/ConflictNaming.h"
#include "platform/AliasFile.h"
#include "platform/Dispatch.h"
#include "platform/Workspace.h"

#include <QFile>
#include <QHash>

#include <algorithm>
#include <atomic>
#include <functional>
#include <mutex>
#include <numeric>
#include <thread>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

QDateTime fiTime(qint64 seconds, qint64 nanoseconds)
{
    return QDateTime::fromMSecsSinceEpoch(seconds * 1000 + nanoseconds / 1000000, Qt::UTC);
}

struct FiType
{
    std::optional<QString> contentType;
    QString description;
};

// Type and description by extension, shared by every read: a folder of thousands of files of a
// few kinds asks the MIME database a few times.
FiType fiTypeForName(const QString &name)
{
    // Keyed from the first dot, so "a.tar.gz" and "b.gz" are told apart.
    const qsizetype dot = name.indexOf(QLatin1Char('.'), 1);
    const QString key = dot > 0 ? name.mid(dot) : QString();
    static std::mutex mutex;
    static QHash<QString, FiType> cache;
    // Readers on several threads look up the same few keys: each keeps what it has seen.
    thread_local QHash<QString, FiType> seen;
    if (!key.isEmpty()) {
        if (auto it = seen.constFind(key); it != seen.constEnd())
            return *it;
        std::lock_guard lock(mutex);
        if (auto it = cache.constFind(key); it != cache.constEnd()) {
            seen.insert(key, *it);
            return *it;
        }
    }
    FiType type;
    type.contentType = Workspace::contentTypeForName(name, false);
    if (type.contentType)
        type.description = Workspace::localizedTypeDescription(*type.contentType);
    if (!key.isEmpty()) {
        std::lock_guard lock(mutex);
        cache.insert(key, type);
    }
    return type;
}

// The values of `entry`, a path or a name inside the open folder `folder` (AT_FDCWD for a path):
// a reader of many entries looks each up by its name alone, not by walking its whole path again.
std::optional<FileItem::Values> fiReadValues(int folder, const char *entry, const QString &path, const QString &name)
{
    struct statx sx {};
    if (::statx(folder, entry, AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0)
        return std::nullopt;
    FileItem::Values v;
    const bool folderItem = S_ISDIR(sx.stx_mode);
    const bool link = S_ISLNK(sx.stx_mode);
    v.isDirectory = folderItem;
    v.isPackage = folderItem && Workspace::isPackageName(name);
    v.isHidden = name.startsWith(QLatin1Char('.'));
    v.isSymlink = link;
    v.isAliasFile = link
                    || (S_ISREG(sx.stx_mode) && sx.stx_size <= quint64(FileSystem::aliasMaxSize)
                        && sx.stx_size > 0 && FileSystem::isAliasFileAt(folder, entry, path));
    if (!folderItem) {
        v.fileSize = qint64(sx.stx_size);
        v.totalFileAllocatedSize = qint64(sx.stx_blocks) * 512;
    }
    v.contentModificationDate = fiTime(sx.stx_mtime.tv_sec, sx.stx_mtime.tv_nsec);
    if (sx.stx_mask & STATX_BTIME)
        v.creationDate = fiTime(sx.stx_btime.tv_sec, sx.stx_btime.tv_nsec);
    if (folderItem && !*v.isPackage) {
        v.contentType = QStringLiteral("inode/directory");
    } else if (link) {
        v.contentType = QStringLiteral("inode/symlink");
    } else if (*v.isPackage) {
        const bool app = name.endsWith(QLatin1String(".app"), Qt::CaseInsensitive)
                         || name.endsWith(QLatin1String(".appex"), Qt::CaseInsensitive);
        v.localizedTypeDescription = app ? QStringLiteral("Uygulama") : QStringLiteral("Paket");
    } else {
        const FiType type = fiTypeForName(name);
        v.contentType = type.contentType;
        if (!type.description.isEmpty())
            v.localizedTypeDescription = type.description;
    }
    if (v.contentType && !v.localizedTypeDescription) {
        const QString description = Workspace::localizedTypeDescription(*v.contentType);
        if (!description.isEmpty())
            v.localizedTypeDescription = description;
    }
    return v;
}

// Numbers the names of one read in name order (equal names share a number), so that sorting the
// read's items later compares whole numbers. Slices are sorted on their own threads and merged.
void fiRankNames(std::vector<FileItemPtr> &items, size_t threads)
{
    static std::atomic<quint64> rankSets{0};
    const quint64 set = ++rankSets;
    std::vector<int> order(items.size());
    std::iota(order.begin(), order.end(), 0);
    const auto byName = [&](int a, int b) { return items[size_t(a)]->nameKey.compare(items[size_t(b)]->nameKey) < 0; };
    const size_t slice = std::max<size_t>(1, (order.size() + threads - 1) / threads);
    const auto inParallel = [](std::vector<std::function<void()>> &work) {
        std::vector<std::thread> pool;
        for (size_t k = 1; k < work.size(); ++k)
            pool.emplace_back(work[k]);
        if (!work.empty())
            work.front()();
        for (std::thread &thread : pool)
            thread.join();
    };
    std::vector<std::function<void()>> sorts;
    for (size_t begin = 0; begin < order.size(); begin += slice) {
        const size_t end = std::min(order.size(), begin + slice);
        sorts.push_back([&, begin, end] { std::sort(order.begin() + qsizetype(begin), order.begin() + qsizetype(end), byName); });
    }
    inParallel(sorts);
    for (size_t width = slice; width < order.size(); width *= 2) {
        std::vector<std::function<void()>> merges;
        for (size_t begin = 0; begin + width < order.size(); begin += 2 * width) {
            const size_t middle = begin + width;
            const size_t end = std::min(order.size(), begin + 2 * width);
            merges.push_back([&, begin, middle, end] {
                std::inplace_merge(order.begin() + qsizetype(begin), order.begin() + qsizetype(middle),
                                   order.begin() + qsizetype(end), byName);
            });
        }
        inParallel(merges);
    }
    qint64 rank = 0;
    for (size_t k = 0; k < order.size(); ++k) {
        FileItem &item = *items[size_t(order[k])];
        if (k > 0 && items[size_t(order[k - 1])]->nameKey.compare(item.nameKey) != 0)
            ++rank;
        item.nameRank = rank;
        item.rankSet = set;
    }
}

} // namespace

std::optional<FileItem::Values> FileItem::Values::read(const QString &path)
{
    return read(QFile::encodeName(path));
}

std::optional<FileItem::Values> FileItem::Values::read(const QByteArray &path)
{
    const QString shown = QFile::decodeName(path);
    return fiReadValues(AT_FDCWD, path.constData(), shown, shown.section(QLatin1Char('/'), -1));
}

QByteArray FileItem::nativePath() const
{
    return FileSystem::nativePath(url);
}

std::optional<FileItem::Values> FileItem::Values::readAt(int folderFd, const char *entry, const QString &path,
                                                         const QString &name)
{
    return fiReadValues(folderFd, entry, path, name);
}

const QDateTime &FileItem::distantPast()
{
    static const QDateTime past(QDate(1, 1, 1), QTime(0, 0), Qt::UTC);
    return past;
}

FileItem::FileItem(const QUrl &itemUrl, const std::optional<Values> &values)
    : FileItem(itemUrl, itemUrl.toLocalFile().section(QLatin1Char('/'), -1), values)
{
}

FileItem::FileItem(const QUrl &itemUrl, const QString &itemName, const std::optional<Values> &values)
    : url(itemUrl), name(itemName), nameKey(TurkishText::nameSortKey(itemName))
{
    static const Values none;
    const Values &v = values ? *values : none;
    const bool rawFolder = v.isDirectory.value_or(false);
    isPackage = v.isPackage.value_or(false);
    isDirectory = rawFolder && !isPackage;
    isHidden = v.isHidden.value_or(name.startsWith(QLatin1Char('.')));
    isSymlink = v.isSymlink.value_or(false);
    isAlias = v.isAliasFile.value_or(false) && !isSymlink;
    size = v.fileSize.value_or(0);
    modified = v.contentModificationDate.value_or(distantPast());
    created = v.creationDate;
    contentType = v.contentType;
    kind = rawFolder && !isPackage ? QStringLiteral("Klasör") : v.localizedTypeDescription.value_or(QStringLiteral("Belge"));
}

FileItem::FileItem(const QUrl &itemUrl)
    : FileItem(itemUrl, Values::read(FileSystem::nativePath(itemUrl)))
{
}

QString FileItem::displayName(bool showExtensions) const
{
    if (showExtensions || isDirectory)
        return name;
    const ConflictNaming::SplitName parts = ConflictNaming::split(name, false);
    if (!parts.base.isEmpty() && !parts.extension.isEmpty())
        return parts.base;
    return name;
}

SortableEntry FileItem::sortEntry() const
{
    return {name, isDirectory, modified, kind, isDirectory ? -1 : size, nameKey, nameRank, rankSet};
}

namespace DirectoryReader {

Result readNow(const QUrl &folder)
{
    const QString path = folder.toLocalFile();
    const QByteArray native = FileSystem::nativePath(folder);
    DIR *dir = ::opendir(native.constData());
    if (!dir)
        return FileError::reading(errno, path);
    std::vector<QByteArray> names;
    for (;;) {
        errno = 0;
        const dirent *entry = ::readdir(dir);
        if (!entry)
            break;
        const char *n = entry->d_name;
        if ((n[0] == '.' && n[1] == 0) || (n[0] == '.' && n[1] == '.' && n[2] == 0))
            continue;
        names.emplace_back(n);
    }
    const int readError = errno;
    if (readError != 0) {
        ::closedir(dir);
        return FileError::reading(readError, path);
    }
    // Each entry costs a status call, its URL and its sort key: a large folder is shared out in
    // slices over a few threads, each item keeping its place in the system's order.
    const QString prefix = path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
    const QByteArray nativePrefix = native.endsWith('/') ? native : native + '/';
    const bool plainFolder = FileSystem::isPlainName(native);
    const int folderFd = ::dirfd(dir);
    std::vector<FileItemPtr> made(names.size());
    const auto readSlice = [&](size_t begin, size_t end) {
        for (size_t i = begin; i < end; ++i) {
            const QString name = QFile::decodeName(names[i]);
            const QString child = prefix + name;
            // The URL keeps the name's bytes; the name shown has U+FFFD where they are no UTF-8.
            const QUrl url = plainFolder && FileSystem::isPlainName(names[i]) ? QUrl::fromLocalFile(child)
                                                                              : FileSystem::urlFromNative(nativePrefix + names[i]);
            made[i] = std::make_shared<FileItem>(url, name, fiReadValues(folderFd, names[i].constData(), child, name));
        }
    };
    constexpr size_t entriesPerThread = 2048;
    const size_t threads =
        std::clamp<size_t>(names.size() / entriesPerThread, 1, std::max(1u, std::min(8u, std::thread::hardware_concurrency())));
    if (threads == 1) {
        readSlice(0, names.size());
    } else {
        std::vector<std::thread> pool;
        const size_t slice = (names.size() + threads - 1) / threads;
        for (size_t begin = slice; begin < names.size(); begin += slice)
            pool.emplace_back(readSlice, begin, std::min(names.size(), begin + slice));
        readSlice(0, std::min(names.size(), slice));
        for (std::thread &thread : pool)
            thread.join();
    }
    ::closedir(dir);
    fiRankNames(made, threads);
    return QList<FileItemPtr>(std::make_move_iterator(made.begin()), std::make_move_iterator(made.end()));
}

void read(const QUrl &folder, Completion completion)
{
    Dispatch::globalAsync([folder, completion = std::move(completion)] {
        auto result = std::make_shared<Result>(readNow(folder));
        Dispatch::mainAsync([completion, result] { completion(*result); });
    });
}

} // namespace DirectoryReader
