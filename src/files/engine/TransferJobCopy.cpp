#include "files/engine/TransferJob.h"

#include "files/engine/TransferPaths.h"
#include "platform/CopyFile.h"
#include "platform/CopyItem.h"
#include "platform/FileSystem.h"
#include "shared/FileErrorText.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
using namespace TransferPaths;

// A copied folder's two ends, held open for the calls of its entries down to a depth that keeps
// the descriptors held well within the process's limit; deeper (or where either cannot be
// opened), its entries are reached by their paths and both are -1.
struct TjHeldFolders
{
    int from = -1;
    int into = -1;
    int &depth; // folders held now, this one counted while held

    TjHeldFolders(const Path &source, int sourceFolder, const Path &target, int targetFolder, int &heldDepth)
        : depth(heldDepth)
    {
        if (depth >= tjFolderDepthKeptOpen)
            return;
        from = open(sourceFolder, source);
        into = open(targetFolder, target);
        if (from >= 0 && into >= 0) {
            ++depth;
            return;
        }
        if (from >= 0)
            ::close(from);
        if (into >= 0)
            ::close(into);
        from = into = -1;
    }
    ~TjHeldFolders() { release(); }
    TjHeldFolders(const TjHeldFolders &) = delete;
    TjHeldFolders &operator=(const TjHeldFolders &) = delete;

    void release()
    {
        if (from < 0)
            return;
        --depth;
        ::close(from);
        ::close(into);
        from = into = -1;
    }

    static int open(int parent, const Path &path)
    {
        constexpr int flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
        return parent >= 0 ? ::openat(parent, tjLastName(path), flags) : ::open(path.constData(), flags);
    }
};
} // namespace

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
            addError(failedVerb(), placed, target);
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
    if (known && S_ISDIR(st.st_mode))
        return copyFolder(source, target, forMove, sourceFolder, targetFolder, st);
    return copyFile(source, target, forMove, sourceFolder, targetFolder, known ? &st : nullptr);
}

bool TransferJob::copyFile(const Path &source, const Path &target, bool forMove, int sourceFolder, int targetFolder,
                           const struct stat *st)
{
    {
        std::lock_guard lock(m_lock);
        m_current = source;
        m_fileBytes = 0;
    }
    // Like cp -a: a file with several names inside the copied set is copied once and then linked
    // under its other names.
    const bool multiLink = st && S_ISREG(st->st_mode) && st->st_nlink > 1;
    if (multiLink && linkToCopied(source, target, forMove, *st))
        return true;
    const bool slow = throttle();
    CopyFile::Options options;
    options.flags = CopyFile::all | CopyFile::exclusive | CopyFile::noFollow | (slow ? 0 : CopyFile::clone)
                    | (m_unseenBuilt.isEmpty() ? 0 : CopyFile::unseenFolder);
    options.blockSize = slow ? 1048576 : 0;
    options.fault = m_copyFault;
    options.sourceStat = st;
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
    if (result.error) {
        reportCopyFailure(source, target, result);
        return false;
    }
    if (multiLink)
        m_linkedCopies.insert(qMakePair(quint64(st->st_dev), quint64(st->st_ino)), target);
    // Only a failure names the file: no text is made for each file copied.
    if (!attributesArrived(source, result.attributeError, result.ownerError, forMove))
        return false;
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

bool TransferJob::linkToCopied(const Path &source, const Path &target, bool forMove, const struct stat &st)
{
    const auto copied = m_linkedCopies.constFind(qMakePair(quint64(st.st_dev), quint64(st.st_ino)));
    if (copied == m_linkedCopies.constEnd() || ::link(copied->constData(), target.constData()) != 0)
        return false;
    if (forMove)
        m_copiedForMove.append({source, FileSystem::Stamp::of(st), false});
    std::lock_guard lock(m_lock);
    m_doneBytes += st.st_size;
    ++m_doneFiles;
    return true;
}

void TransferJob::reportCopyFailure(const Path &source, const Path &target, const CopyFile::Result &result)
{
    // CopyFile removed what it created; an item that was there (EEXIST) is not ours.
    const QString quoted = QStringLiteral("“") + tjName(source) + QStringLiteral("”");
    if (result.sourceChanged)
        m_errors.append(quoted + QStringLiteral(" kopyalanırken değişti; tutarlı bir kopyası alınamadı."));
    else if (result.destinationShort)
        m_errors.append(quoted + QStringLiteral(" hedefe eksiksiz yazılamadı; kopyası silindi."));
    else if (result.error == EFBIG && result.sizeLimit >= 0)
        m_errors.append(quoted + QStringLiteral(" hedef birim için çok büyük: bu birimde bir dosya en çok ")
                      + (result.sizeLimit == (qint64(1) << 32) - 1 ? QStringLiteral("4 GiB − 1 bayt")
                                                                   : QString::number(result.sizeLimit) + QStringLiteral(" bayt"))
                      + QStringLiteral(" olabilir."));
    else if (const std::optional<Path> twin = result.error == EEXIST ? tjCaseTwin(target) : std::nullopt)
        addCaseTwin(source, *twin);
    else if (!isCancelled() && result.error != ECANCELED)
        addError(failedVerb(), result.error, source);
}

bool TransferJob::copyFolder(const Path &source, const Path &target, bool forMove, int sourceFolder, int targetFolder,
                             const struct stat &st)
{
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
    TjHeldFolders held(source, sourceFolder, target, targetFolder, m_folderDepth);
    bool ok = true;
    for (const Path &name : *names) {
        if (!copyItem(tjJoin(source, name), tjJoin(target, name), forMove, held.from, held.into))
            ok = false;
        if (isCancelled()) {
            held.release();
            FileSystem::removeTree(target);
            m_copiedForMove.resize(mark);
            return false;
        }
    }
    held.release();
    int ownerError = 0;
    bool bareVolume = false;
    const int attributeError = CopyFile::copyMetadata(source, target, &ownerError, &bareVolume);
    if (!attributesArrived(source, attributeError, ownerError, forMove))
        return false;
    if (bareVolume)
        noteBareVolume();
    // Done only with everything in it.
    if (ok) {
        std::lock_guard lock(m_lock);
        ++m_doneFiles;
    }
    return ok;
}

bool TransferJob::attributesArrived(const Path &source, int attributeError, int ownerError, bool forMove)
{
    const QString quoted = QStringLiteral("“") + tjName(source) + QStringLiteral("”");
    if (attributeError) {
        // The data is there, its attributes are not: the item failed, a move keeps its source.
        m_errors.append(quoted + QStringLiteral(": öznitelikler kopyalanamadı (") + FileSystem::errorText(attributeError)
                      + QStringLiteral(")"));
        return false;
    }
    if (forMove && ownerError) {
        // Arrived as the user's own: fine for a copy, not for the only one left.
        m_errors.append(quoted + QStringLiteral(": sahibi korunamadı; kaynak silinmedi."));
        return false;
    }
    return true;
}
