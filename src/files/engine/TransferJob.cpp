#include "files/engine/TransferJob.h"

#include "shared/FileErrorText.h"
#include "files/engine/FileOps.h"
#include "files/engine/FilesFlags.h"
#include "files/engine/TransferPaths.h"
#include "platform/CopyFile.h"
#include "platform/CopyItem.h"
#include "platform/Dispatch.h"
#include "platform/FileSystem.h"
#include "platform/LaunchArgs.h"
#include "platform/Trash.h"
#include "platform/TreeWalk.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

std::atomic<int> g_throttle{-1};
std::atomic<bool> g_promptsClosed{false};

// A cross-volume move syncs and removes its finished sources after this many entries or bytes.
constexpr int tjRemovalBatchEntries = 4096;
constexpr qint64 tjRemovalBatchBytes = qint64(256) << 20;

using namespace TransferPaths;
} // namespace

TransferJob::TransferJob(QList<QUrl> sourceList, QUrl destinationUrl, TransferKind transferKind)
    : sources(std::move(sourceList))
    , destination(std::move(destinationUrl))
    , kind(transferKind)
{
}

namespace {

QList<QUrl> tjSourceUrls(const QList<FileUndoRecord::Pair> &placements)
{
    QList<QUrl> urls;
    for (const FileUndoRecord::Pair &pair : placements)
        urls.append(FileSystem::urlFromNative(pair.from));
    return urls;
}

} // namespace

TransferJob::TransferJob(QList<FileUndoRecord::Pair> placementList)
    : sources(tjSourceUrls(placementList))
    , destination(placementList.isEmpty() ? QUrl() : FileSystem::urlFromNative(tjParent(placementList.first().to)))
    , kind(TransferKind::move)
    , placements(std::move(placementList))
{
    m_policy = ConflictChoice::skip; // a placement never replaces; a name taken meanwhile stays as it is
}

bool TransferJob::throttle()
{
    int value = g_throttle.load();
    if (value < 0) {
        value = LaunchArgs::has(FilesFlags::throttle) ? 1 : 0;
        int expected = -1;
        g_throttle.compare_exchange_strong(expected, value);
        value = g_throttle.load();
    }
    return value == 1;
}

void TransferJob::setPromptsClosed(bool closed)
{
    g_promptsClosed = closed;
}

bool TransferJob::promptsClosed()
{
    return g_promptsClosed;
}

void TransferJob::setThrottle(bool on)
{
    g_throttle = on ? 1 : 0;
}

bool TransferJob::isDirectory(const QString &path)
{
    return isDirectory(QFile::encodeName(path));
}

bool TransferJob::isDirectory(const QByteArray &path)
{
    struct stat st {};
    return ::lstat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool TransferJob::isSymlink(const QString &path)
{
    return isSymlink(QFile::encodeName(path));
}

bool TransferJob::isSymlink(const QByteArray &path)
{
    struct stat st {};
    return ::lstat(path.constData(), &st) == 0 && S_ISLNK(st.st_mode);
}

qint64 TransferJob::fileSize(const QString &path)
{
    return fileSize(QFile::encodeName(path));
}

qint64 TransferJob::fileSize(const QByteArray &path)
{
    struct stat st {};
    return ::lstat(path.constData(), &st) == 0 ? qint64(st.st_size) : 0;
}

std::optional<quint64> TransferJob::volumeID(const QString &path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return std::nullopt;
    return quint64(st.st_dev);
}

std::optional<quint64> TransferJob::volumeOf(const Path &path) const
{
    if (m_volumeIdFunction)
        return m_volumeIdFunction(tjDisplay(path));
    struct stat st {};
    if (::stat(path.constData(), &st) != 0)
        return std::nullopt;
    return quint64(st.st_dev);
}

void TransferJob::start(std::function<void()> completion)
{
    std::thread([this, completion = std::move(completion)] {
        run();
        Dispatch::mainAsync([completion] {
            if (completion)
                completion();
        });
    }).detach();
}

void TransferJob::cancel()
{
    std::lock_guard lock(m_lock);
    m_cancelled = true;
}

bool TransferJob::isCancelled() const
{
    std::lock_guard lock(m_lock);
    return m_cancelled;
}

TransferJob::Snapshot TransferJob::snapshot() const
{
    std::lock_guard lock(m_lock);
    return {m_totalBytes, m_doneBytes + m_fileBytes, m_totalFiles, m_doneFiles, tjName(m_current), m_phase};
}

QString TransferJob::title() const
{
    const QString verb = kind == TransferKind::copy ? QStringLiteral("kopyalanıyor") : QStringLiteral("taşınıyor");
    if (sources.size() == 1)
        return QStringLiteral("“") + tjName(FileSystem::nativePath(sources.first())) + QStringLiteral("” ") + verb;
    return QString::number(sources.size()) + QStringLiteral(" öğe ") + verb;
}

void TransferJob::measure(const Path &path, qint64 &bytes, qint64 &files, bool stoppable)
{
    ++files;
    if (!isDirectory(path)) {
        bytes += fileSize(path);
        return;
    }
    qint64 seen = 0;
    TreeWalk::Visitor visitor;
    visitor.entry = [&](const TreeWalk::Folder &folder, const char *name, bool isFolder) {
        if (++seen % 256 == 0 && stoppable && isCancelled())
            return TreeWalk::Next::stop;
        ++files;
        if (isFolder)
            return TreeWalk::Next::go;
        struct stat st {};
        if (::fstatat(folder.fd, name, &st, AT_SYMLINK_NOFOLLOW) == 0)
            bytes += st.st_size;
        return TreeWalk::Next::skip;
    };
    TreeWalk::walk(path, visitor);
}

void TransferJob::addError(const QString &verb, int code, const Path &path)
{
    const QString text = FileErrorText::message(FileError::posixDomain, code, tjDisplay(path));
    const QString quoted = QStringLiteral("“") + tjName(path) + QStringLiteral("”");
    m_errors.append(text.contains(quoted) ? text : quoted + QLatin1Char(' ') + verb + QStringLiteral(": ") + text);
}

void TransferJob::noteBareVolume()
{
    if (kind != TransferKind::move || !m_notes.isEmpty())
        return;
    m_notes.append(QStringLiteral("Hedef birim sahip ve izin bilgisi saklamıyor; öğeler bunlar olmadan taşındı."));
}

void TransferJob::addCaseTwin(const Path &source, const Path &twin)
{
    m_errors.append(QStringLiteral("“") + tjName(source) + QStringLiteral("” ")
                  + (kind == TransferKind::copy ? QStringLiteral("kopyalanamadı") : QStringLiteral("taşınamadı"))
                  + QStringLiteral(": bu birim büyük ve küçük harfi ayırt etmiyor; “") + tjName(twin)
                  + QStringLiteral("” aynı ad sayılıyor."));
}

// The first write of this job into a folder that was already there: the temporaries that dead
// copies left in it go first.
void TransferJob::prepareFolder(const Path &folder)
{
    if (m_preparedFolders.contains(folder))
        return;
    m_preparedFolders.insert(folder);
    CopyFile::removeStaleTemporaries(folder);
    tjRemoveStaleStaging(folder);
}

void TransferJob::run()
{
    const Path destPath = FileSystem::cleanNativePath(FileSystem::nativePath(destination));
    m_destinationVolume = destPath;
    const std::optional<quint64> destVolume = volumeOf(destPath);
    struct Entry
    {
        Path source;
        bool sameVolume;
        Path target; // a placement's own path; empty: the source's name in the destination folder
    };
    std::vector<Entry> work;
    if (placements.isEmpty()) {
        for (const QUrl &url : sources) {
            const Path source = FileSystem::cleanNativePath(FileSystem::nativePath(url));
            const std::optional<quint64> sourceVolume = volumeOf(tjParent(source));
            work.push_back({source, destVolume && sourceVolume && *destVolume == *sourceVolume, {}});
        }
    }
    for (const FileUndoRecord::Pair &pair : placements) {
        const Path source = FileSystem::cleanNativePath(pair.from);
        const Path target = FileSystem::cleanNativePath(pair.to);
        const std::optional<quint64> sourceVolume = volumeOf(tjParent(source));
        const std::optional<quint64> targetVolume = volumeOf(tjParent(target));
        work.push_back({source, targetVolume && sourceVolume && *targetVolume == *sourceVolume, target});
    }
    // The totals are counted beside the transfer and shown once known: the copy does not wait
    // for a walk of its whole tree first. A cancel during the count leaves them unset.
    const auto count = [this, &work] {
        if (m_countingStarted)
            m_countingStarted();
        qint64 bytes = 0;
        qint64 files = 0;
        bool whole = true;
        for (const Entry &entry : work) {
            if (kind == TransferKind::move && entry.sameVolume) {
                ++files; // moved whole by one rename
                continue;
            }
            if (isCancelled()) {
                whole = false;
                break;
            }
            measure(entry.source, bytes, files, true);
        }
        {
            std::lock_guard lock(m_lock);
            if (whole && !m_cancelled) {
                m_totalBytes = bytes;
                m_totalFiles = files;
                m_phase.clear();
            }
        }
        m_counted = true;
    };
    m_counted = false;
    if (std::any_of(work.begin(), work.end(), [&](const Entry &entry) { return !(kind == TransferKind::move && entry.sameVolume); }))
        m_counter = std::thread(count);
    else
        count();
    struct Joined
    {
        std::thread &thread;
        ~Joined()
        {
            if (thread.joinable())
                thread.join();
        }
    } joined{m_counter};
    std::optional<quint64> syncedVolume = destVolume;
    for (const Entry &entry : work) {
        if (isCancelled())
            break;
        if (!entry.target.isEmpty()) {
            // A placement on another volume than the removals waiting so far: those are synced
            // and removed first, each batch with the syncfs of its own volume.
            const Path folder = tjParent(entry.target);
            const std::optional<quint64> volume = volumeOf(folder);
            if (volume != syncedVolume) {
                flushRemovals(true);
                syncedVolume = volume;
            }
            m_destinationVolume = folder;
            if (tjSameOrInside(folder, entry.source) || tjReallyInside(folder, entry.source)) {
                m_errors.append(QStringLiteral("“") + tjName(entry.source) + QStringLiteral("” klasörü kendi içine taşınamaz."));
                continue;
            }
            if (tjExists(entry.target)) {
                m_errors.append(FileErrorText::message(FileError::posixDomain, EEXIST, tjDisplay(entry.target)));
                continue;
            }
            transferItem(entry.source, entry.target, entry.sameVolume, true);
            continue;
        }
        // Lexically, and by the real folders: a link inside the source must not lead the copy
        // back into itself.
        if (tjSameOrInside(destPath, entry.source) || tjReallyInside(destPath, entry.source)) {
            m_errors.append(QStringLiteral("“") + tjName(entry.source) + QStringLiteral("” klasörü kendi içine ")
                          + (kind == TransferKind::copy ? QStringLiteral("kopyalanamaz.") : QStringLiteral("taşınamaz.")));
            continue;
        }
        Path target = tjJoin(destPath, tjNameBytes(entry.source));
        if (tjParent(entry.source) == destPath) {
            if (kind == TransferKind::move)
                continue;
            const std::optional<Path> copy = tjCopyName(entry.source, isDirectory(entry.source));
            if (!copy) {
                m_errors.append(FileErrorText::message(FileError::posixDomain, EEXIST, tjDisplay(entry.source)));
                continue;
            }
            target = *copy;
        }
        transferItem(entry.source, target, entry.sameVolume, true);
    }
    // Completed items of a cancelled move are moved all the same: their copies are whole.
    flushRemovals(true);
}

void TransferJob::transferItem(const Path &source, Path target, bool sameVolume, bool topLevel)
{
    if (isCancelled())
        return;
    bool replacing = false;
    if (tjExists(target)) {
        ConflictStep step(*this, source, target, sameVolume, topLevel);
        if (!ConflictChoices::row(chooseFor(step)).step(step))
            return;
        target = step.target;
        replacing = step.replacing;
    }
    {
        std::lock_guard lock(m_lock);
        m_current = source; // shown by its name, decoded only when a snapshot asks
    }
    std::optional<FileError> renameError;
    if (kind == TransferKind::move && sameVolume && !replacing)
        renameError = FileOps::moveItem(source, target);
    // One file system mounted at two places (a bind mount) is one device, yet no rename crosses
    // from one mount to the other: such an item is copied and its source removed, as mv does; one
    // that replaces another is copied beside it and swapped in, as across volumes.
    const bool acrossMounts = (renameError && renameError->posixCode() == EXDEV)
                              || (replacing && kind == TransferKind::move && sameVolume && tjAcrossMounts(source, target));
    if (kind == TransferKind::move && sameVolume && !acrossMounts) {
        if (replacing) {
            if (!replaceItem(source, target, true, false))
                return;
        } else if (renameError) {
            m_errors.append(FileErrorText::message(*renameError, tjDisplay(source)));
            return;
        }
        m_undoPairs.append({source, target});
        if (topLevel)
            m_lastCreated.append(FileSystem::urlFromNative(target));
        std::lock_guard lock(m_lock);
        ++m_doneFiles;
        return;
    }
    if (topLevel)
        prepareFolder(tjParent(target));
    const bool forMove = kind == TransferKind::move;
    m_copiedForMove.clear();
    if (!(replacing ? replaceItem(source, target, false, forMove) : copyWhole(source, target, forMove)))
        return;
    if (kind == TransferKind::copy) {
        m_created.append(target);
    } else {
        // Removed once the copy is on disk (flushRemovals), folders by rmdir, so an entry that
        // appeared in the source meanwhile stays.
        for (auto it = m_copiedForMove.crbegin(); it != m_copiedForMove.crend(); ++it)
            m_removals.append({*it, source, false});
        m_undoPairs.append({source, target});
        flushRemovals(false);
    }
    if (topLevel)
        m_lastCreated.append(FileSystem::urlFromNative(target));
}

TransferJob::RemovalCheck TransferJob::removeIfUnchanged(int parentFd, const Path &name, const Copied &copied)
{
    struct stat now {};
    if (::fstatat(parentFd, name.constData(), &now, AT_SYMLINK_NOFOLLOW) != 0)
        return {errno, false};
    if (copied.folder) {
        // Its own change time moves as its entries go: a folder is the same folder by its inode,
        // and rmdir takes it only once empty.
        if (!S_ISDIR(now.st_mode) || quint64(now.st_dev) != copied.identity.device || quint64(now.st_ino) != copied.identity.inode)
            return {0, true};
        return {::unlinkat(parentFd, name.constData(), AT_REMOVEDIR) == 0 ? 0 : errno, false};
    }
    FileSystem::Stamp expected = copied.identity;
    const auto key = qMakePair(expected.device, expected.inode);
    const auto ours = m_ourChangeTimes.constFind(key);
    if (ours != m_ourChangeTimes.constEnd() && ours->contains(expected.changed))
        expected.changed = ours->last();
    if (S_ISDIR(now.st_mode) || !(FileSystem::Stamp::of(now) == expected))
        return {0, true};
    if (now.st_nlink <= 1)
        return {::unlinkat(parentFd, name.constData(), 0) == 0 ? 0 : errno, false};
    // Removing one name of a file with several moves the change time of the others: kept as ours.
    const int held = ::openat(parentFd, name.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (::unlinkat(parentFd, name.constData(), 0) != 0) {
        const int error = errno;
        if (held >= 0)
            ::close(held);
        return {error, false};
    }
    struct stat after {};
    if (held >= 0 && ::fstat(held, &after) == 0) {
        auto &times = m_ourChangeTimes[key];
        if (times.isEmpty())
            times.append(expected.changed);
        times.append(FileSystem::Stamp::of(after).changed);
    }
    if (held >= 0)
        ::close(held);
    return {0, false};
}

bool TransferJob::replaceItem(const Path &source, const Path &target, bool sameVolumeMove, bool forMove)
{
    const QString verb = kind == TransferKind::copy ? QStringLiteral("kopyalanamadı") : QStringLiteral("taşınamadı");
    // The prompt promised the Trash: an item that cannot go there stays, and the new one is skipped.
    const auto trashFailed = [&](const FileSystem::Error &error) {
        m_errors.append(FileErrorText::message(FileError::writing(error.code, tjDisplay(target)), tjDisplay(target)));
    };
    struct stat old {};
    if (::lstat(target.constData(), &old) != 0) {
        addError(verb, errno, target);
        return false;
    }
    const bool sourceIsFolder = isDirectory(source);

    // Two files: the old one enters the Trash by a second name while it keeps its own, and the
    // finished new one is renamed over it.
    if (!sourceIsFolder && !S_ISDIR(old.st_mode) && m_trashByLink) {
        bool reused = false;
        const FileSystem::Trashed linked = FileSystem::linkToTrash(target, &reused);
        if (!linked.error) {
            // A failure takes it out again; one an earlier run left is not ours to take.
            const auto untrash = [&] {
                if (reused)
                    return;
                ::unlink(linked.nativePath.constData());
                FileSystem::forgetTrashed(linked.nativePath);
            };
            if (sameVolumeMove) {
                if (::rename(source.constData(), target.constData()) != 0) {
                    const int error = errno;
                    untrash();
                    addError(verb, error, source);
                    return false;
                }
                return true;
            }
            int error = 0;
            TjStaging staging = tjStagingMake(target, error);
            if (!staging) {
                untrash();
                addError(verb, error, target);
                return false;
            }
            const Path built = staging.folder + tjStagingItem;
            bool ok = copyItem(source, built, forMove);
            // Another program's item that took the name meanwhile is not what went to the Trash.
            if (ok && !tjSameItem(target, old)) {
                addError(verb, EEXIST, target);
                ok = false;
            }
            if (ok && ::rename(built.constData(), target.constData()) != 0) {
                addError(verb, errno, source);
                ok = false;
            }
            tjStagingDone(staging);
            if (!ok)
                untrash();
            return ok;
        }
        if (linked.noTrash || !tjNoLinkHere(linked.error->code)) {
            trashFailed(*linked.error);
            return false;
        }
    }

    // A folder on either side, or no second link here: the finished new item and the old one swap
    // names in one step, and the old one goes to the Trash under the name it had.
    if (const FileSystem::Trashed ready = FileSystem::trashReady(target); ready.error) {
        trashFailed(*ready.error);
        return false;
    }
    TjStaging staging;
    Path fresh = source; // a move within the volume swaps the source itself
    if (!sameVolumeMove) {
        int error = 0;
        staging = tjStagingMake(target, error);
        if (!staging) {
            addError(verb, error, target);
            return false;
        }
        fresh = staging.folder + tjStagingItem;
        if (!copyItem(source, fresh, forMove)) {
            tjStagingDone(staging);
            return false;
        }
        const QByteArray marker = QByteArray::number(quint64(old.st_dev)) + ' ' + QByteArray::number(quint64(old.st_ino)) + ' '
                                  + tjNameBytes(target).toPercentEncoding() + '\n';
        if (const auto failure = FileSystem::createExclusiveNative(staging.folder + tjStagingSwap, marker, 0600)) {
            addError(verb, failure->code, target);
            tjStagingDone(staging);
            return false;
        }
    }
    const auto finish = [&](bool ok) {
        tjStagingDone(staging);
        return ok;
    };
    const int swapped = tjExchange(fresh, target);
    if (swapped == 0) {
        const FileSystem::Trashed trashed = FileSystem::moveToTrashAs(fresh, target);
        if (!trashed.error)
            return finish(true);
        tjExchange(fresh, target); // back: the old one keeps its place
        trashFailed(*trashed.error);
        return finish(false);
    }
    if (!tjNoExchangeHere(swapped)) {
        addError(verb, swapped, source);
        return finish(false);
    }
    // No swap on this volume: the old item leaves for the Trash just before the new one takes its
    // name, the one moment the name is free.
    const FileSystem::Trashed trashed = m_trash ? m_trash(target) : FileSystem::moveToTrash(target);
    if (trashed.error) {
        trashFailed(*trashed.error);
        return finish(false);
    }
    if (const auto failure = FileSystem::renameNoReplace(fresh, target)) {
        if (!FileSystem::renameNoReplace(trashed.nativePath, target))
            FileSystem::forgetTrashed(trashed.nativePath);
        addError(verb, failure->code, source);
        return finish(false);
    }
    return finish(true);
}

void TransferJob::flushRemovals(bool force)
{
    if (m_removals.isEmpty())
        return;
    if (!force && m_removals.size() < tjRemovalBatchEntries && m_removalBytes < tjRemovalBatchBytes)
        return;
    // The count walks these sources: none goes before it is done.
    if (m_counter.joinable()) {
        if (!force && !m_counted)
            return;
        m_counter.join();
    }
    if (m_beforeRemovals)
        m_beforeRemovals();
    // One syncfs for the whole batch in place of an fsync per file.
    const int volume = ::open(m_destinationVolume.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const bool synced = volume >= 0 && ::syncfs(volume) == 0;
    const int syncError = synced ? 0 : errno;
    if (volume >= 0)
        ::close(volume);
    QSet<Path> reported;
    QSet<Path> keptIn; // folders that still hold an entry kept on purpose: not removed, not reported again
    int parentFd = -1;
    Path parentPath;
    for (const Removal &removal : std::as_const(m_removals)) {
        if (!synced) {
            // Not known to be on disk: every source stays.
            if (!reported.contains(removal.reportAs)) {
                reported.insert(removal.reportAs);
                addError(QStringLiteral("taşınamadı"), syncError, removal.reportAs);
            }
            continue;
        }
        const Copied &copied = removal.copied;
        const Path parent = tjParent(copied.entry);
        const Path name = tjNameBytes(copied.entry);
        if (parent != parentPath || parentFd < 0) {
            if (parentFd >= 0)
                ::close(parentFd);
            parentFd = ::open(parent.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            parentPath = parent;
        }
        // Looked at and removed through the same opened folder, right before the removal.
        int error = parentFd < 0 ? errno : 0;
        bool changed = false;
        if (!error) {
            const RemovalCheck check = removeIfUnchanged(parentFd, name, copied);
            error = check.error;
            changed = check.changed;
        }
        if (error == ENOTEMPTY || error == EEXIST) {
            // A folder that still holds what was kept in it, or a merged one: that is all. Else
            // something arrived in it after its copy.
            error = 0;
            changed = !keptIn.contains(copied.entry);
            keptIn.insert(parent);
        }
        if (removal.ifEmptyOnly) {
            if (changed || error)
                keptIn.insert(parent);
            continue;
        }
        if (changed) {
            keptIn.insert(parent);
            m_errors.append(QStringLiteral("“") + tjName(copied.entry) + QStringLiteral("” kopyalandıktan sonra değişti; kaynak silinmedi."));
        } else if (error) {
            keptIn.insert(parent);
            if (!reported.contains(removal.reportAs)) {
                reported.insert(removal.reportAs);
                m_errors.append(FileErrorText::message(FileError::writing(error, tjDisplay(removal.reportAs)), tjDisplay(removal.reportAs)));
            }
        }
    }
    if (parentFd >= 0)
        ::close(parentFd);
    m_removals.clear();
    m_removalBytes = 0;
}

TransferJob::Path TransferJob::shown(const Path &path) const
{
    if (m_unseenBuilt.isEmpty())
        return path;
    if (path == tjParent(m_unseenBuilt))
        return tjParent(m_unseenTarget); // the hidden folder beside it
    if (!tjSameOrInside(path, m_unseenBuilt))
        return path;
    return m_unseenTarget + path.mid(m_unseenBuilt.size());
}

bool TransferJob::copyWhole(const Path &source, const Path &target, bool forMove)
{
    // Where a folder cannot be renamed without losing what it holds, it is built in place, as
    // where a hidden name is refused: made exclusively, it replaces nothing either.
    if (!m_unseenBuilt.isEmpty() || !isDirectory(source) || FileSystem::folderRenameLoses(tjParent(target)))
        return copyItem(source, target, forMove);
    int error = 0;
    TjStaging staging = tjStagingMake(target, error);
    if (!staging)
        return copyItem(source, target, forMove); // built in place, as where a hidden name is refused
    const Path built = staging.folder + tjStagingItem;
    m_unseenBuilt = built;
    m_unseenTarget = target;
    bool ok = copyItem(source, built, forMove);
    m_unseenBuilt.clear();
    m_unseenTarget.clear();
    // What failed inside is reported and missing; the rest arrives, as a folder built in place
    // would keep it. A cancel removed it all.
    if (!isCancelled() && tjExists(built)) {
        if (const int placed = tjPlaceFolder(built, target)) {
            addError(kind == TransferKind::copy ? QStringLiteral("kopyalanamadı") : QStringLiteral("taşınamadı"), placed, target);
            ok = false;
        } else {
            for (auto it = m_linkedCopies.begin(); it != m_linkedCopies.end(); ++it)
                if (tjSameOrInside(*it, built))
                    *it = target + it->mid(built.size());
        }
    }
    tjStagingDone(staging);
    return ok;
}

bool TransferJob::copyItem(const Path &source, const Path &target, bool forMove, int sourceFolder, int targetFolder)
{
    if (isCancelled())
        return false;
    struct stat st {};
    const bool known = (sourceFolder >= 0 ? ::fstatat(sourceFolder, tjLastName(source), &st, AT_SYMLINK_NOFOLLOW)
                                          : ::lstat(source.constData(), &st))
                       == 0;
    if (!known || !S_ISDIR(st.st_mode)) {
        {
            std::lock_guard lock(m_lock);
            m_current = source;
            m_fileBytes = 0;
        }
        // Like cp -a: a file with several names inside the copied set is copied once and then
        // linked under its other names.
        const auto key = qMakePair(quint64(st.st_dev), quint64(st.st_ino));
        if (known && S_ISREG(st.st_mode) && st.st_nlink > 1) {
            const auto copied = m_linkedCopies.constFind(key);
            if (copied != m_linkedCopies.constEnd() && ::link(copied->constData(), target.constData()) == 0) {
                if (forMove)
                    m_copiedForMove.append({source, FileSystem::Stamp::of(st), false});
                std::lock_guard lock(m_lock);
                m_doneBytes += st.st_size;
                ++m_doneFiles;
                return true;
            }
        }
        const bool slow = throttle();
        CopyFile::Options options;
        options.flags = CopyFile::all | CopyFile::exclusive | CopyFile::noFollow | (slow ? 0 : CopyFile::clone)
                        | (m_unseenBuilt.isEmpty() ? 0 : CopyFile::unseenFolder);
        options.blockSize = slow ? 1048576 : 0;
        options.fault = m_copyFault;
        options.sourceStat = known ? &st : nullptr;
        options.fromFolder = sourceFolder;
        options.toFolder = targetFolder;
        options.status = [this, slow](qint64 copied) {
            {
                std::lock_guard lock(m_lock);
                m_fileBytes = copied;
            }
            if (slow)
                ::usleep(30000);
            return !isCancelled();
        };
        if (m_copyOptionsHook)
            m_copyOptionsHook(source, options);
        const CopyFile::Result result = CopyFile::copyFile(source, target, options);
        {
            std::lock_guard lock(m_lock);
            m_fileBytes = 0;
        }
        // Only a failure names the file: no text is made for each file copied.
        const auto quoted = [&source]() -> QString { return QStringLiteral("“") + tjName(source) + QStringLiteral("”"); };
        if (result.error) {
            // CopyFile removed what it created; an item that was there (EEXIST) is not ours.
            if (result.sourceChanged)
                m_errors.append(quoted() + QStringLiteral(" kopyalanırken değişti; tutarlı bir kopyası alınamadı."));
            else if (result.destinationShort)
                m_errors.append(quoted() + QStringLiteral(" hedefe eksiksiz yazılamadı; kopyası silindi."));
            else if (result.error == EFBIG && result.sizeLimit >= 0)
                m_errors.append(quoted() + QStringLiteral(" hedef birim için çok büyük: bu birimde bir dosya en çok ")
                              + (result.sizeLimit == (qint64(1) << 32) - 1
                                     ? QStringLiteral("4 GiB − 1 bayt")
                                     : QString::number(result.sizeLimit) + QStringLiteral(" bayt"))
                              + QStringLiteral(" olabilir."));
            else if (const std::optional<Path> twin = result.error == EEXIST ? tjCaseTwin(target) : std::nullopt)
                addCaseTwin(source, *twin);
            else if (!isCancelled() && result.error != ECANCELED)
                addError(kind == TransferKind::copy ? QStringLiteral("kopyalanamadı") : QStringLiteral("taşınamadı"),
                         result.error, source);
            return false;
        }
        if (known && S_ISREG(st.st_mode) && st.st_nlink > 1)
            m_linkedCopies.insert(key, target);
        if (result.attributeError) {
            // The data is there, its attributes are not: the item failed, a move keeps its source.
            m_errors.append(quoted() + QStringLiteral(": öznitelikler kopyalanamadı (") + FileSystem::errorText(result.attributeError)
                          + QStringLiteral(")"));
            return false;
        }
        if (forMove && result.ownerError) {
            // Arrived as the user's own: fine for a copy, not for the only one left.
            m_errors.append(quoted() + QStringLiteral(": sahibi korunamadı; kaynak silinmedi."));
            return false;
        }
        if (result.bareVolume)
            noteBareVolume();
        {
            std::lock_guard lock(m_lock);
            m_doneBytes += result.source.size >= 0 ? result.source.size : 0;
            ++m_doneFiles;
        }
        if (forMove) {
            m_copiedForMove.append({source, result.source, false});
            m_removalBytes += qMax<qint64>(result.source.size, 0);
        }
        return true;
    }
    if (::mkdir(target.constData(), 0700) != 0) {
        // A name the volume cannot store is the folder's own fault, not its parent's.
        if (const int code = FileSystem::nameRefusal(target, errno); code == EILSEQ)
            m_errors.append(FileErrorText::message(FileError::posixDomain, code, tjDisplay(shown(target))));
        else
            m_errors.append(FileErrorText::message(FileError::writing(code, tjDisplay(shown(tjParent(target)))),
                                                 tjDisplay(shown(tjParent(target)))));
        return false;
    }
    const qsizetype mark = m_copiedForMove.size();
    if (forMove)
        m_copiedForMove.append({source, FileSystem::Stamp::of(st), true}); // before its content: removed after it
    const auto names = tjList(source);
    if (!names) {
        m_errors.append(FileErrorText::message(FileError::cocoaDomain, FileError::readNoPermission, tjDisplay(source)));
        return false;
    }
    // Its entries are reached through the two opened folders, down to a depth that keeps the
    // descriptors held well within the process's limit; deeper, by their paths.
    int from = -1;
    int into = -1;
    if (m_folderDepth < tjFolderDepthKeptOpen) {
        from = sourceFolder >= 0 ? ::openat(sourceFolder, tjLastName(source), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)
                                 : ::open(source.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        into = targetFolder >= 0 ? ::openat(targetFolder, tjLastName(target), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)
                                 : ::open(target.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (from < 0 || into < 0) {
            if (from >= 0)
                ::close(from);
            if (into >= 0)
                ::close(into);
            from = into = -1;
        }
    }
    const bool held = from >= 0;
    if (held)
        ++m_folderDepth;
    const auto release = [&] {
        if (!held)
            return;
        --m_folderDepth;
        ::close(from);
        ::close(into);
    };
    bool ok = true;
    for (const Path &name : *names) {
        if (!copyItem(tjJoin(source, name), tjJoin(target, name), forMove, from, into))
            ok = false;
        if (isCancelled()) {
            release();
            FileSystem::removeTree(target);
            m_copiedForMove.resize(mark);
            return false;
        }
    }
    release();
    int ownerError = 0;
    bool bareVolume = false;
    if (const int attributes = CopyFile::copyMetadata(source, target, &ownerError, &bareVolume)) {
        m_errors.append(QStringLiteral("“") + tjName(source) + QStringLiteral("”: öznitelikler kopyalanamadı (")
                      + FileSystem::errorText(attributes) + QStringLiteral(")"));
        ok = false;
    } else if (forMove && ownerError) {
        m_errors.append(QStringLiteral("“") + tjName(source) + QStringLiteral("”: sahibi korunamadı; kaynak silinmedi."));
        ok = false;
    } else if (bareVolume) {
        noteBareVolume();
    }
    // Done only with everything in it.
    if (ok) {
        std::lock_guard lock(m_lock);
        ++m_doneFiles;
    }
    return ok;
}

void TransferJob::mergeFolder(const Path &source, const Path &into, bool sameVolume)
{
    const auto names = tjList(source);
    if (!names) {
        m_errors.append(FileErrorText::message(FileError::cocoaDomain, FileError::readNoPermission, tjDisplay(source)));
        return;
    }
    prepareFolder(into);
    for (const Path &name : *names) {
        if (isCancelled())
            break;
        transferItem(tjJoin(source, name), tjJoin(into, name), sameVolume, false);
    }
    if (kind == TransferKind::move) {
        // Entries copied across two mounts of the volume still wait for their removal batch.
        if (sameVolume && m_removals.isEmpty())
            ::rmdir(source.constData()); // only when nothing is left in it
        else if (struct stat st {}; ::lstat(source.constData(), &st) == 0 && S_ISDIR(st.st_mode))
            m_removals.append({{source, FileSystem::Stamp::of(st), true}, source, true}); // after the batch that holds its content
    }
}

