#include "files/engine/FileItem.h"

#include "files/engine/ApplicationsFolder.h"
#include "files/engine/ConflictNaming.h"
#include "files/engine/Parallel.h"
#include "platform/AliasFile.h"
#include "platform/Dispatch.h"
#include "platform/ContentTypes.h"
#include "platform/HiddenNames.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <cstring>
#include <functional>
#include <mutex>
#include <numeric>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
    type.contentType = ContentTypes::contentTypeForName(name, false);
    if (type.contentType)
        type.description = ContentTypes::localizedTypeDescription(*type.contentType);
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
    // No folder here is shown as one file, whatever its name ends with: all are entered.
    v.isPackage = false;
    v.isHidden = HiddenNames::isDotName(name);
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
    if (folderItem) {
        v.contentType = QStringLiteral("inode/directory");
    } else if (link) {
        v.contentType = QStringLiteral("inode/symlink");
    } else {
        const FiType type = fiTypeForName(name);
        v.contentType = type.contentType;
        if (!type.description.isEmpty())
            v.localizedTypeDescription = type.description;
    }
    if (v.contentType && !v.localizedTypeDescription) {
        const QString description = ContentTypes::localizedTypeDescription(*v.contentType);
        if (!description.isEmpty())
            v.localizedTypeDescription = description;
    }
    return v;
}

// Numbers the names of one read in name order (equal names share a number), so that sorting the
// read's items later compares whole numbers. Sort keys for a million names at once would outweigh
// the items, so a spread sample of keyed names cuts the names into buckets of about a block each
// (equal names always fall into one); each bucket is then keyed, sorted and numbered on its own,
// all on the threads, its numbers following those of the buckets before it. A name of plain ASCII
// gets its key without the collator where the locale allows it: cut by plain names when most of
// the sample is, it is placed and, in a bucket of such names only, sorted by that key alone.
void fiRankNames(FileItemPtr *items, size_t count, size_t threads)
{
    static std::atomic<quint32> rankSets{0};
    quint32 set = ++rankSets;
    if (set == 0) // 0 is no read's
        set = ++rankSets;
    constexpr size_t block = 8192;
    const auto keyLess = [](const QCollatorSortKey &a, const QCollatorSortKey &b) { return a.compare(b) < 0; };
    const size_t buckets = std::max<size_t>(1, count / block);
    std::vector<QCollatorSortKey> splitters;
    std::vector<std::string> plainSplitters; // the same names' plain keys, when cut by plain names
    if (buckets > 1) {
        const TurkishText::NameOrder names;
        const size_t samples = std::min(count, buckets * 16);
        struct Sampled
        {
            QCollatorSortKey key;
            std::string plain;
            bool isPlain = false;
        };
        std::vector<Sampled> sample;
        sample.reserve(samples);
        size_t plainCount = 0;
        for (size_t k = 0; k < samples; ++k) {
            const QString &name = items[k * count / samples]->name;
            Sampled sampled{names.key(name), {}, false};
            sampled.isPlain = names.plainKey(name, sampled.plain);
            plainCount += sampled.isPlain ? 1 : 0;
            sample.push_back(std::move(sampled));
        }
        std::sort(sample.begin(), sample.end(),
                  [&](const Sampled &a, const Sampled &b) { return keyLess(a.key, b.key); });
        const bool plainCut = plainCount * 2 >= samples;
        std::vector<const Sampled *> cutFrom;
        for (const Sampled &sampled : sample)
            if (!plainCut || sampled.isPlain)
                cutFrom.push_back(&sampled);
        splitters.reserve(buckets - 1);
        for (size_t b = 1; b < buckets; ++b) {
            const Sampled &cut = *cutFrom[b * cutFrom.size() / buckets];
            splitters.push_back(cut.key);
            if (plainCut)
                plainSplitters.push_back(cut.plain);
        }
    }
    // Each name's bucket, counted per block of names so that the blocks place theirs apart.
    const size_t blocks = (count + block - 1) / block;
    std::vector<quint32> bucketOf(buckets > 1 ? count : 0);
    std::vector<size_t> counts(blocks * buckets, 0);
    if (buckets > 1) {
        Parallel::run(blocks, threads, [&](size_t c) {
            const TurkishText::NameOrder names;
            std::string plain;
            for (size_t i = c * block; i < std::min(count, (c + 1) * block); ++i) {
                size_t b = 0;
                plain.clear();
                if (!plainSplitters.empty() && names.plainKey(items[i]->name, plain)) {
                    b = size_t(std::upper_bound(plainSplitters.begin(), plainSplitters.end(), plain) -
                               plainSplitters.begin());
                } else {
                    const QCollatorSortKey key = names.key(items[i]->name);
                    b = size_t(std::upper_bound(splitters.begin(), splitters.end(), key, keyLess) -
                               splitters.begin());
                }
                bucketOf[i] = quint32(b);
                ++counts[c * buckets + b];
            }
        });
    } else {
        for (size_t c = 0; c < blocks; ++c)
            counts[c] = std::min(count, (c + 1) * block) - c * block;
    }
    std::vector<size_t> bucketBegin(buckets + 1, count);
    std::vector<size_t> at(blocks * buckets);
    size_t position = 0;
    for (size_t b = 0; b < buckets; ++b) {
        bucketBegin[b] = position;
        for (size_t c = 0; c < blocks; ++c) {
            at[c * buckets + b] = position;
            position += counts[c * buckets + b];
        }
    }
    std::vector<int> order(count);
    Parallel::run(blocks, threads, [&](size_t c) {
        for (size_t i = c * block; i < std::min(count, (c + 1) * block); ++i)
            order[at[c * buckets + (buckets > 1 ? bucketOf[i] : 0)]++] = int(i);
    });
    std::vector<quint32>().swap(bucketOf);
    // Each bucket in order and numbered from 0. A bucket far larger than its share can only hold
    // names that sort as equal (a hostile folder): it is sorted by comparing names, without keys.
    std::vector<qint64> distinct(buckets, 0);
    Parallel::run(buckets, threads, [&](size_t b) {
        int *first = order.data() + bucketBegin[b];
        const size_t n = bucketBegin[b + 1] - bucketBegin[b];
        if (n == 0)
            return;
        const TurkishText::NameOrder names;
        qint64 rank = 0;
        // The bucket sorted by `order` (-1, 0 or 1 for two of its places) and numbered.
        const auto number = [&](const auto &order) {
            std::vector<quint32> place(n);
            std::iota(place.begin(), place.end(), 0);
            std::sort(place.begin(), place.end(), [&](quint32 x, quint32 y) { return order(x, y) < 0; });
            const std::vector<int> was(first, first + n);
            for (size_t k = 0; k < n; ++k) {
                if (k > 0 && order(place[k - 1], place[k]) != 0)
                    ++rank;
                first[k] = was[place[k]];
                items[first[k]]->nameRank = qint32(rank);
            }
        };
        std::string plainKeys;
        std::vector<quint32> plainAt;
        bool plain = n <= 4 * block && !plainSplitters.empty();
        if (plain) {
            plainAt.reserve(n + 1);
            for (size_t k = 0; plain && k < n; ++k) {
                plainAt.push_back(quint32(plainKeys.size()));
                plain = names.plainKey(items[first[k]]->name, plainKeys);
            }
            plainAt.push_back(quint32(plainKeys.size()));
        }
        if (plain) {
            const auto view = [&](quint32 k) {
                return std::string_view(plainKeys.data() + plainAt[k], plainAt[k + 1] - plainAt[k]);
            };
            number([&](quint32 x, quint32 y) { return view(x).compare(view(y)); });
        } else if (n <= 4 * block) {
            std::vector<QCollatorSortKey> keys;
            keys.reserve(n);
            for (size_t k = 0; k < n; ++k)
                keys.push_back(names.key(items[first[k]]->name));
            number([&](quint32 x, quint32 y) { return keys[x].compare(keys[y]); });
        } else {
            const auto less = [&](int x, int y) { return names.compare(items[x]->name, items[y]->name) < 0; };
            std::sort(first, first + n, less);
            for (size_t k = 0; k < n; ++k) {
                if (k > 0 && names.compare(items[first[k - 1]]->name, items[first[k]]->name) != 0)
                    ++rank;
                items[first[k]]->nameRank = qint32(rank);
            }
        }
        distinct[b] = rank + 1;
    });
    // The buckets' numbers follow on.
    std::vector<qint64> base(buckets, 0);
    for (size_t b = 1; b < buckets; ++b)
        base[b] = base[b - 1] + distinct[b - 1];
    Parallel::run(buckets, threads, [&](size_t b) {
        for (size_t k = bucketBegin[b]; k < bucketBegin[b + 1]; ++k) {
            FileItem &item = *items[order[k]];
            item.nameRank = qint32(item.nameRank + base[b]);
            item.rankSet = set;
        }
    });
}

} // namespace

std::optional<FileItem::Values> FileItem::Values::read(const QString &path)
{
    return read(QFile::encodeName(path));
}

std::optional<FileItem::Values> FileItem::Values::read(const QByteArray &path)
{
    const QString shown = QFile::decodeName(path);
    std::optional<Values> values =
        fiReadValues(AT_FDCWD, path.constData(), [&] { return shown; }, shown.section(QLatin1Char('/'), -1));
    if (values)
        values->isHidden = HiddenNames::isHidden(path);
    return values;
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
    : FileItem(FolderPtr(), itemName, QUrl(), values)
{
    const QString whole = itemUrl.toLocalFile();
    const qsizetype slash = whole.lastIndexOf(QLatin1Char('/'));
    m_folder = FolderPtr(new Folder(slash >= 0 ? whole.left(slash + 1) : QString()));
    // The compact form only where it makes the same URL again.
    if (slash < 0 || whole.mid(slash + 1) != name || QUrl::fromLocalFile(whole) != itemUrl)
        m_exact = itemUrl;
}

FileItem::FileItem(const QString &folderPrefix, const QString &itemName, const QUrl &exact,
                   const std::optional<Values> &values)
    : FileItem(FolderPtr(new Folder(folderPrefix)), itemName, exact, values)
{
}

FileItem::FileItem(const FolderPtr &folder, const QString &itemName, const QUrl &exact,
                   const std::optional<Values> &values)
    : name(itemName), m_folder(folder), m_exact(exact)
{
    static const Values none;
    const Values &v = values ? *values : none;
    const bool rawFolder = v.isDirectory.value_or(false);
    isPackage = v.isPackage.value_or(false);
    isDirectory = rawFolder && !isPackage;
    isHidden = v.isHidden.value_or(HiddenNames::isDotName(name));
    isSymlink = v.isSymlink.value_or(false);
    isAlias = v.isAliasFile.value_or(false) && !isSymlink;
    size = v.fileSize.value_or(0);
    modified = v.contentModificationDate.value_or(distantPast());
    created = v.creationDate.value_or(QDateTime());
    contentType = v.contentType;
    kind = rawFolder && !isPackage ? QStringLiteral("Klasör") : v.localizedTypeDescription.value_or(QStringLiteral("Belge"));
}

FileItem::FileItem(const QUrl &itemUrl)
    : FileItem(itemUrl, Values::read(FileSystem::nativePath(itemUrl)))
{
}

QUrl FileItem::url() const
{
    return m_exact.isEmpty() ? QUrl::fromLocalFile(folderPrefix() + name) : m_exact;
}

QString FileItem::path() const
{
    return m_exact.isEmpty() ? folderPrefix() + name : m_exact.toLocalFile();
}

QByteArray FileItem::nativePath() const
{
    return m_exact.isEmpty() ? QFile::encodeName(folderPrefix() + name) : FileSystem::nativePath(m_exact);
}

bool FileItem::operator==(const FileItem &other) const
{
    if (m_exact.isEmpty() && other.m_exact.isEmpty())
        return name == other.name && (m_folder == other.m_folder || folderPrefix() == other.folderPrefix());
    return url() == other.url();
}

QString FileItem::displayName(bool showExtensions) const
{
    return launcher ? launcher->name : fileDisplayName(showExtensions);
}

QString FileItem::fileDisplayName(bool showExtensions) const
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
    return {shownName(), isDirectory, modified, kind, isDirectory ? -1 : size, nameRank, rankSet};
}

namespace DirectoryReader {

Result readNow(const QUrl &folder, const ApplicationsFolder *applications)
{
    const QString path = folder.toLocalFile();
    const QByteArray native = FileSystem::nativePath(folder);
    DIR *dir = ::opendir(native.constData());
    if (!dir)
        return FileError::reading(errno, path);
    const QString prefix = path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
    const QByteArray nativePrefix = native.endsWith('/') ? native : native + '/';
    const bool plainFolder = FileSystem::isPlainName(native);
    const int folderFd = ::dirfd(dir);
    // Read through the open folder, whose path need not be UTF-8.
    const QSet<QByteArray> hiddenNames = HiddenNames::listed(QStringLiteral("/proc/self/fd/%1").arg(folderFd));

    // Listing a folder is serial, but each entry's status call and item are not: the names come
    // in batches, and helper threads make the items of one batch while the next is read. Each
    // item keeps its place in the system's order.
    struct Batch
    {
        std::vector<char> names; // end to end, each with its terminating zero
        std::vector<quint32> starts;
        std::vector<FileItemPtr> items;
    };
    const auto makeItems = [&](Batch &batch) {
        // The batch's own copy of the folder's path, shared by its items only: a million items
        // do not all count references on one text.
        const QString folderPrefix(prefix.constData(), prefix.size());
        const FileItem::FolderPtr folder(new FileItem::Folder(folderPrefix));
        batch.items.resize(batch.starts.size());
        for (size_t i = 0; i < batch.starts.size(); ++i) {
            const char *raw = batch.names.data() + batch.starts[i];
            const QByteArray bytes = QByteArray::fromRawData(raw, qsizetype(std::strlen(raw)));
            const QString name = QFile::decodeName(bytes);
            // The URL keeps the name's bytes; the name shown has U+FFFD where they are no UTF-8.
            const QUrl exact = plainFolder && FileSystem::isPlainName(bytes)
                                   ? QUrl()
                                   : FileSystem::urlFromNative(nativePrefix + bytes);
            batch.items[i] = std::make_shared<FileItem>(
                folder, name, exact, fiReadValues(folderFd, raw, [&] { return folderPrefix + name; }, name));
            if (!hiddenNames.isEmpty() && hiddenNames.contains(bytes))
                batch.items[i]->isHidden = true;
        }
        std::vector<char>().swap(batch.names);
        std::vector<quint32>().swap(batch.starts);
    };
    constexpr size_t batchSize = 2048;
    const size_t cores = std::max(1u, std::thread::hardware_concurrency());
    std::deque<Batch> batches; // grows at the back only, so a batch being worked on stays put
    std::mutex mutex;
    std::condition_variable waiting;
    size_t published = 0;
    size_t taken = 0;
    bool finished = false;
    const auto work = [&] {
        for (;;) {
            Batch *batch = nullptr;
            {
                std::unique_lock lock(mutex);
                waiting.wait(lock, [&] { return taken < published || finished; });
                if (taken == published)
                    return;
                batch = &batches[taken++];
            }
            makeItems(*batch);
        }
    };
    std::vector<std::thread> pool;
    Batch current;
    const auto publish = [&] {
        {
            std::lock_guard lock(mutex);
            batches.push_back(std::move(current));
            ++published;
        }
        current = Batch();
        waiting.notify_one();
    };
    int readError = 0;
    for (;;) {
        errno = 0;
        const dirent *entry = ::readdir(dir);
        if (!entry) {
            readError = errno;
            break;
        }
        const char *n = entry->d_name;
        if ((n[0] == '.' && n[1] == 0) || (n[0] == '.' && n[1] == '.' && n[2] == 0))
            continue;
        current.starts.push_back(quint32(current.names.size()));
        current.names.insert(current.names.end(), n, n + std::strlen(n) + 1);
        if (current.starts.size() == batchSize) {
            publish();
            // One more helper for each full batch, up to one fewer than the cores: this thread
            // reads on, then helps.
            if (pool.size() + 1 < cores)
                pool.emplace_back(work);
        }
    }
    {
        std::lock_guard lock(mutex);
        if (readError != 0)
            taken = published; // what is left is not wanted
        finished = true;
    }
    waiting.notify_all();
    if (readError == 0) {
        if (!current.starts.empty()) {
            batches.push_back(std::move(current));
            ++published;
        }
        work();
    }
    for (std::thread &thread : pool)
        thread.join();
    ::closedir(dir);
    if (readError != 0)
        return FileError::reading(readError, path);

    size_t count = 0;
    std::vector<size_t> offsets;
    offsets.reserve(batches.size());
    for (const Batch &batch : batches) {
        offsets.push_back(count);
        count += batch.items.size();
    }
    const size_t threads = Parallel::threadsFor(count, batchSize);
    QList<FileItemPtr> items;
    Parallel::resize(items, count, threads);
    FileItemPtr *out = items.data();
    Parallel::run(batches.size(), threads, [&](size_t b) {
        std::move(batches[b].items.begin(), batches[b].items.end(), out + offsets[b]);
        std::vector<FileItemPtr>().swap(batches[b].items);
    });
    batches.clear();
    // Launchers sort by the names they show, which the ranks of the file names do not follow.
    if (applications && applications->contains(path) && applications->showPrograms(items))
        return items;
    fiRankNames(out, count, threads);
    return items;
}

void read(const QUrl &folder, Completion completion, std::shared_ptr<const ApplicationsFolder> applications)
{
    Dispatch::globalAsync([folder, completion = std::move(completion), applications = std::move(applications)] {
        auto result = std::make_shared<Result>();
        Parallel::behindWindow([&] { *result = readNow(folder, applications.get()); });
        Dispatch::mainAsync([completion, result] { completion(*result); });
    });
}

} // namespace DirectoryReader
