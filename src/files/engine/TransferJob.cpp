#include "files/engine/TransferJob.h"

#include "shared/FileErrorText.h"
#include "files/engine/FileOps.h"
#include "files/engine/FilesFlags.h"
#include "files/engine/TransferPaths.h"
#include "platform/CopyFile.h"
#include "platform/Dispatch.h"
#include "platform/FileSystem.h"
#include "platform/LaunchArgs.h"
#include "platform/TreeWalk.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

std::atomic<int> g_throttle{-1};
std::atomic<bool> g_promptsClosed{false};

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
                  + failedVerb()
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
    const std::vector<Entry> work = plan(destVolume);
    m_counted = false;
    if (std::any_of(work.begin(), work.end(), [&](const Entry &entry) { return !(kind == TransferKind::move && entry.sameVolume); }))
        m_counter = std::thread([this, &work] { countTotals(work); });
    else
        countTotals(work);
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
        if (!entry.target.isEmpty())
            place(entry, syncedVolume);
        else
            transferInto(entry, destPath);
    }
    // Completed items of a cancelled move are moved all the same: their copies are whole.
    flushRemovals(true);
}

std::vector<TransferJob::Entry> TransferJob::plan(const std::optional<quint64> &destVolume) const
{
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
    return work;
}

void TransferJob::countTotals(const std::vector<Entry> &work)
{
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
}

void TransferJob::place(const Entry &entry, std::optional<quint64> &syncedVolume)
{
    // A placement on another volume than the removals waiting so far: those are synced and
    // removed first, each batch with the syncfs of its own volume.
    const Path folder = tjParent(entry.target);
    const std::optional<quint64> volume = volumeOf(folder);
    if (volume != syncedVolume) {
        flushRemovals(true);
        syncedVolume = volume;
    }
    m_destinationVolume = folder;
    if (tjSameOrInside(folder, entry.source) || tjReallyInside(folder, entry.source)) {
        m_errors.append(QStringLiteral("“") + tjName(entry.source) + QStringLiteral("” klasörü kendi içine taşınamaz."));
        return;
    }
    if (tjExists(entry.target)) {
        m_errors.append(FileErrorText::message(FileError::posixDomain, EEXIST, tjDisplay(entry.target)));
        return;
    }
    transferItem(entry.source, entry.target, entry.sameVolume, true);
}

void TransferJob::transferInto(const Entry &entry, const Path &destPath)
{
    // Lexically, and by the real folders: a link inside the source must not lead the copy back
    // into itself.
    if (tjSameOrInside(destPath, entry.source) || tjReallyInside(destPath, entry.source)) {
        m_errors.append(QStringLiteral("“") + tjName(entry.source) + QStringLiteral("” klasörü kendi içine ")
                      + (kind == TransferKind::copy ? QStringLiteral("kopyalanamaz.") : QStringLiteral("taşınamaz.")));
        return;
    }
    Path target = tjJoin(destPath, tjNameBytes(entry.source));
    if (tjParent(entry.source) == destPath) {
        if (kind == TransferKind::move)
            return;
        const std::optional<Path> copy = tjCopyName(entry.source, isDirectory(entry.source));
        if (!copy) {
            m_errors.append(FileErrorText::message(FileError::posixDomain, EEXIST, tjDisplay(entry.source)));
            return;
        }
        target = *copy;
    }
    transferItem(entry.source, target, entry.sameVolume, true);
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

QString TransferJob::failedVerb() const
{
    return kind == TransferKind::copy ? QStringLiteral("kopyalanamadı") : QStringLiteral("taşınamadı");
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

