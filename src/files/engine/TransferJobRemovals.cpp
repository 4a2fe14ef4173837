#include "files/engine/TransferJob.h"

#include "files/engine/TransferPaths.h"
#include "shared/FileErrorText.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A cross-volume move syncs and removes its finished sources after this many entries or bytes.
constexpr int tjRemovalBatchEntries = 4096;
constexpr qint64 tjRemovalBatchBytes = qint64(256) << 20;

using namespace TransferPaths;
} // namespace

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

