#include "files/engine/TransferJob.h"

#include "files/engine/TransferPaths.h"
#include "platform/FileSystem.h"
#include "platform/Trash.h"
#include "shared/FileErrorText.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace {
using namespace TransferPaths;
} // namespace

bool TransferJob::replaceItem(const Path &source, const Path &target, bool sameVolumeMove, bool forMove)
{
    struct stat old {};
    if (::lstat(target.constData(), &old) != 0) {
        addError(failedVerb(), errno, target);
        return false;
    }
    if (!isDirectory(source) && !S_ISDIR(old.st_mode) && m_trashByLink) {
        if (const std::optional<bool> linked = replaceByLink(source, target, sameVolumeMove, forMove, old))
            return *linked;
    }
    return replaceBySwap(source, target, sameVolumeMove, forMove, old);
}

void TransferJob::reportTrashFailure(const Path &target, const FileSystem::Error &error)
{
    m_errors.append(FileErrorText::message(FileError::writing(error.code, tjDisplay(target)), tjDisplay(target)));
}

// Two files: the old one enters the Trash by a second name while it keeps its own, and the
// finished new one is renamed over it.
std::optional<bool> TransferJob::replaceByLink(const Path &source, const Path &target, bool sameVolumeMove, bool forMove,
                                               const struct stat &old)
{
    const QString verb = failedVerb();
    bool reused = false;
    const FileSystem::Trashed linked = FileSystem::linkToTrash(target, &reused);
    if (linked.error) {
        if (linked.noTrash || !tjNoLinkHere(linked.error->code)) {
            reportTrashFailure(target, *linked.error);
            return false;
        }
        return std::nullopt;
    }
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

// A folder on either side, or no second link here: the finished new item and the old one swap
// names in one step, and the old one goes to the Trash under the name it had.
bool TransferJob::replaceBySwap(const Path &source, const Path &target, bool sameVolumeMove, bool forMove,
                                const struct stat &old)
{
    const QString verb = failedVerb();
    if (const FileSystem::Trashed ready = FileSystem::trashReady(target); ready.error) {
        reportTrashFailure(target, *ready.error);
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
        reportTrashFailure(target, *trashed.error);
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
        reportTrashFailure(target, *trashed.error);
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
