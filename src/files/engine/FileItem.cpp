#include "files/engine/FileItem.h"

#include "files/engine/ConflictNaming.h"
#include "platform/AliasFile.h"
#include "platform/Dispatch.h"
#include "platform/Workspace.h"

#include <QFile>
#include <QHash>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <mutex>
#include <numeric>
#include <thread>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <malloc.h>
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
    // Readers on several threads look up the same few keys: each keeps what it has seen, in
    // texts of its own, so that a million items do not all count references on one text.
    thread_local QHash<QString, FiType> seen;
    const auto own = [](const FiType &shared) {
        FiType copy;
        if (shared.contentType)
            copy.contentType = QString(shared.contentType->constData(), shared.contentType->size());
        copy.description = QString(shared.description.constData(), shared.description.size());
        return copy;
    };
    if (!key.isEmpty()) {
        if (auto it = seen.constFind(key); it != seen.constEnd())
            return *it;
        std::lock_guard lock(mutex);
        if (auto it = cache.constFind(key); it != cache.constEnd())
            return *seen.insert(key, own(*it));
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
// `path()` gives the whole path, made only for the few entries that need it.
template <typename Path>
std::optional<FileItem::Values> fiReadValues(int folder, const char *entry, const Path &path, const QString &name)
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
                        && sx.stx_size > 0 && FileSystem::isAliasFileAt(folder, entry, path()));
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

// Runs `count` pieces of work on `threads` threads, each taking the next piece left.
void fiInParallel(size_t count, size_t threads, const std::function<void(size_t)> &work)
{
    std::atomic<size_t> next{0};
    const auto run = [&] {
        for (size_t k = next++; k < count; k = next++)
            work(k);
    };
    std::vector<std::thread> pool;
    for (size_t t = 1; t < std::min(threads, count); ++t)
        pool.emplace_back(run);
    run();
    for (std::thread &thread : pool)
        thread.join();
}

// Numbers the names of one read in name order (equal names share a number), so that sorting the
// read's items later compares whole numbers. Sort keys are made for a block of names at a time
// and go when the block is sorted: keys for a million names at once would outweigh the items.
// The sorted blocks are then merged by comparing the names themselves.
void fiRankNames(std::vector<FileItemPtr> &items, size_t threads)
{
    static std::atomic<quint64> rankSets{0};
    const quint64 set = ++rankSets;
    const size_t count = items.size();
    std::vector<int> order(count);
    std::iota(order.begin(), order.end(), 0);
    constexpr size_t block = 8192;
    const size_t blocks = (count + block - 1) / block;
    fiInParallel(blocks, threads, [&](size_t b) {
        const size_t begin = b * block;
        const size_t end = std::min(count, begin + block);
        const TurkishText::NameOrder names;
        std::vector<QCollatorSortKey> keys;
        keys.reserve(end - begin);
        for (size_t i = begin; i < end; ++i)
            keys.push_back(names.key(items[i]->name));
        std::sort(order.begin() + qsizetype(begin), order.begin() + qsizetype(end),
                  [&](int x, int y) { return keys[size_t(x) - begin].compare(keys[size_t(y) - begin]) < 0; });
    });
    // Each level merges pairs of runs into the other buffer; a pair is cut into pieces that the
    // threads merge apart (a piece of the first run and the part of the second that goes with
    // it), so the last levels, with few pairs, still use every core.
    std::vector<int> other(count);
    for (size_t width = block; width < count; width *= 2) {
        const size_t pairs = (count + 2 * width - 1) / (2 * width);
        const size_t pieces = std::max<size_t>(1, threads / pairs);
        fiInParallel(pairs * pieces, threads, [&](size_t job) {
            const size_t begin = job / pieces * 2 * width;
            const size_t middle = std::min(count, begin + width);
            const size_t end = std::min(count, begin + 2 * width);
            const size_t piece = job % pieces;
            const TurkishText::NameOrder names;
            const auto less = [&](int x, int y) {
                return names.compare(items[size_t(x)]->name, items[size_t(y)]->name) < 0;
            };
            const auto cut = [&](size_t k) {
                const auto a = order.begin() + qsizetype(begin + (middle - begin) * k / pieces);
                const auto b = k == pieces || a == order.begin() + qsizetype(middle)
                                   ? order.begin() + qsizetype(end)
                                   : std::lower_bound(order.begin() + qsizetype(middle),
                                                      order.begin() + qsizetype(end), *a, less);
                return std::pair(a, k == 0 ? order.begin() + qsizetype(middle) : b);
            };
            const auto [a0, b0] = cut(piece);
            const auto [a1, b1] = cut(piece + 1);
            const size_t at = begin + size_t(a0 - (order.begin() + qsizetype(begin)))
                              + size_t(b0 - (order.begin() + qsizetype(middle)));
            std::merge(a0, a1, b0, b1, other.begin() + qsizetype(at), less);
        });
        order.swap(other);
    }
    // Where a name differs from the one before it, in slices on the threads; then the numbers.
    std::vector<char> differs(count, 0);
    const size_t slice = std::max<size_t>(1, (count + threads - 1) / threads);
    fiInParallel((count + slice - 1) / slice, threads, [&](size_t s) {
        const TurkishText::NameOrder names;
        for (size_t k = std::max<size_t>(1, s * slice); k < std::min(count, (s + 1) * slice); ++k)
            differs[k] = names.compare(items[size_t(order[k - 1])]->name, items[size_t(order[k])]->name) != 0;
    });
    qint64 rank = 0;
    for (size_t k = 0; k < count; ++k) {
        rank += differs[k];
        FileItem &item = *items[size_t(order[k])];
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
    return fiReadValues(AT_FDCWD, path.constData(), [&] { return shown; }, shown.section(QLatin1Char('/'), -1));
}

std::optional<FileItem::Values> FileItem::Values::readAt(int folderFd, const char *entry, const QString &path,
                                                         const QString &name)
{
    return fiReadValues(folderFd, entry, [&] { return path; }, name);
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
    : FileItem(QString(), itemName, QUrl(), values)
{
    const QString whole = itemUrl.toLocalFile();
    const qsizetype slash = whole.lastIndexOf(QLatin1Char('/'));
    m_folder = slash >= 0 ? whole.left(slash + 1) : QString();
    // The compact form only where it makes the same URL again.
    if (slash < 0 || whole.mid(slash + 1) != name || QUrl::fromLocalFile(whole) != itemUrl)
        m_exact = itemUrl;
}

FileItem::FileItem(const QString &folderPrefix, const QString &itemName, const QUrl &exact,
                   const std::optional<Values> &values)
    : name(itemName), m_folder(folderPrefix), m_exact(exact)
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

QUrl FileItem::url() const
{
    return m_exact.isEmpty() ? QUrl::fromLocalFile(m_folder + name) : m_exact;
}

QString FileItem::path() const
{
    return m_exact.isEmpty() ? m_folder + name : m_exact.toLocalFile();
}

QByteArray FileItem::nativePath() const
{
    return m_exact.isEmpty() ? QFile::encodeName(m_folder + name) : FileSystem::nativePath(m_exact);
}

bool FileItem::operator==(const FileItem &other) const
{
    if (m_exact.isEmpty() && other.m_exact.isEmpty())
        return name == other.name && m_folder == other.m_folder;
    return url() == other.url();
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
    return {name, isDirectory, modified, kind, isDirectory ? -1 : size, nameRank, rankSet};
}

namespace DirectoryReader {

Result readNow(const QUrl &folder)
{
    const QString path = folder.toLocalFile();
    const QByteArray native = FileSystem::nativePath(folder);
    DIR *dir = ::opendir(native.constData());
    if (!dir)
        return FileError::reading(errno, path);
    // The names end to end, each with its terminating zero: one block, not an allocation each.
    std::vector<char> names;
    std::vector<size_t> starts;
    for (;;) {
        errno = 0;
        const dirent *entry = ::readdir(dir);
        if (!entry)
            break;
        const char *n = entry->d_name;
        if ((n[0] == '.' && n[1] == 0) || (n[0] == '.' && n[1] == '.' && n[2] == 0))
            continue;
        starts.push_back(names.size());
        names.insert(names.end(), n, n + std::strlen(n) + 1);
    }
    const int readError = errno;
    if (readError != 0) {
        ::closedir(dir);
        return FileError::reading(readError, path);
    }
    // Each entry costs a status call and its item: a large folder is shared out in slices over
    // the cores, each item keeping its place in the system's order.
    const QString prefix = path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
    const QByteArray nativePrefix = native.endsWith('/') ? native : native + '/';
    const bool plainFolder = FileSystem::isPlainName(native);
    const int folderFd = ::dirfd(dir);
    std::vector<FileItemPtr> made(starts.size());
    const auto readSlice = [&](size_t begin, size_t end) {
        // The slice's own copy of the folder's path, shared by its items only.
        const QString folderPrefix(prefix.constData(), prefix.size());
        for (size_t i = begin; i < end; ++i) {
            const char *raw = names.data() + starts[i];
            const QByteArray bytes = QByteArray::fromRawData(raw, qsizetype(std::strlen(raw)));
            const QString name = QFile::decodeName(bytes);
            // The URL keeps the name's bytes; the name shown has U+FFFD where they are no UTF-8.
            const QUrl exact = plainFolder && FileSystem::isPlainName(bytes)
                                   ? QUrl()
                                   : FileSystem::urlFromNative(nativePrefix + bytes);
            made[i] = std::make_shared<FileItem>(folderPrefix, name, exact,
                                                 fiReadValues(folderFd, raw, [&] { return folderPrefix + name; }, name));
        }
    };
    constexpr size_t entriesPerThread = 2048;
    const size_t cores = std::max(1u, std::thread::hardware_concurrency());
    const size_t threads = std::clamp<size_t>(starts.size() / entriesPerThread, 1, cores);
    if (threads == 1) {
        readSlice(0, starts.size());
    } else {
        std::vector<std::thread> pool;
        const size_t slice = (starts.size() + threads - 1) / threads;
        for (size_t begin = slice; begin < starts.size(); begin += slice)
            pool.emplace_back(readSlice, begin, std::min(starts.size(), begin + slice));
        readSlice(0, std::min(starts.size(), slice));
        for (std::thread &thread : pool)
            thread.join();
    }
    ::closedir(dir);
    std::vector<char>().swap(names);
    std::vector<size_t>().swap(starts);
    fiRankNames(made, threads);
    QList<FileItemPtr> items(std::make_move_iterator(made.begin()), std::make_move_iterator(made.end()));
    // The names, keys and orders of a large read were freed on several threads, whose pools keep
    // the pages: they go back now, before the folder's list is sorted.
    if (threads > 1) {
        std::vector<FileItemPtr>().swap(made);
        ::malloc_trim(0);
    }
    return items;
}

void read(const QUrl &folder, Completion completion)
{
    Dispatch::globalAsync([folder, completion = std::move(completion)] {
        auto result = std::make_shared<Result>(readNow(folder));
        Dispatch::mainAsync([completion, result] { completion(*result); });
    });
}

} // namespace DirectoryReader
