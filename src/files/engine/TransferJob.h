#pragma once

#include "files/engine/ConflictQuestion.h"
#include "files/engine/FileUndoRecord.h"
#include "files/engine/TransferDecision.h"
#include "platform/CopyFile.h"
#include "platform/Trash.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QUuid>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <sys/stat.h>
#include <thread>
#include <vector>

class ConflictStep;
class VolumeStore;
class Workspace;

// One copy or move of items into one folder, on a thread of its own.
class TransferJob
{
public:
    struct Snapshot
    {
        qint64 totalBytes = 0;
        qint64 doneBytes = 0;
        qint64 totalFiles = 0;
        qint64 doneFiles = 0;
        QString current;
        QString phase;
    };
    using VolumeIdFunction = std::function<std::optional<quint64>(const QString &path)>;

    TransferJob(QList<QUrl> sources, QUrl destination, TransferKind kind);
    // A move of each item to a path of its own (an undo puts items back under their old names,
    // in their old folders); the parent folders must exist.
    explicit TransferJob(QList<FileUndoRecord::Pair> placements);

    const QUuid id = QUuid::createUuid();
    const QList<QUrl> sources;
    const QUrl destination;
    const TransferKind kind;
    const QList<FileUndoRecord::Pair> placements; // from: the item, to: its path after the move

    // Runs run() on a new thread; then, on the main queue, `completion`.
    void start(std::function<void()> completion);
    void run();
    void cancel();
    bool isCancelled() const;
    Snapshot snapshot() const;
    QString title() const;
    QString destinationText(const VolumeStore &volumes, const Workspace &workspace) const;

    static bool isDirectory(const QString &path); // lstat: a link is never a folder
    static bool isDirectory(const QByteArray &path);
    static bool isSymlink(const QString &path);
    static bool isSymlink(const QByteArray &path);
    static qint64 fileSize(const QString &path);
    static qint64 fileSize(const QByteArray &path);
    static std::optional<quint64> volumeID(const QString &path); // st_dev

    // While closed (at quit), every conflict is answered "skip" without asking.
    static void setPromptsClosed(bool closed);
    static bool promptsClosed();

    static bool throttle();
    static void setThrottle(bool on);

    // Answers the name conflicts; none: every conflict is skipped. Set before the job starts
    // (TransferCenter::add gives its own to a job without one).
    void setConflicts(std::shared_ptr<ConflictDelegate> conflicts) { m_conflicts = std::move(conflicts); }
    const std::shared_ptr<ConflictDelegate> &conflicts() const { return m_conflicts; }
    // Where a replaced item goes on a volume that cannot swap two names, on the job's thread;
    // none: the Trash of FileSystem (TransferCenter::add gives its own to a job without one).
    using TrashFunction = std::function<FileSystem::Trashed(const QByteArray &path)>;
    void setTrash(TrashFunction trash) { m_trash = std::move(trash); }
    bool hasTrash() const { return bool(m_trash); }
    // Set by a caller that records undo and reports errors itself (an undo): run on the main thread
    // at the end of the job in place of the undo registration, the change notice and the alert.
    using Ending = std::function<void(TransferJob &job)>;
    void setEnding(Ending ending) { m_ending = std::move(ending); }
    const Ending &ending() const { return m_ending; }
    // The answer for every further conflict, once one was given for all (or chosen before the start).
    void setPolicy(ConflictChoice policy) { m_policy = policy; }
    const std::optional<ConflictChoice> &policy() const { return m_policy; }

    // Set on the main thread when the job's end was handled.
    void markFinished() { m_finished = true; }
    bool isFinished() const { return m_finished; }
    // Written by the job's thread, read at its end on the main thread.
    const QList<FileUndoRecord::Pair> &undoPairs() const { return m_undoPairs; }
    const QList<QByteArray> &created() const { return m_created; }
    const QStringList &errors() const { return m_errors; }
    // What the job's summary says besides the errors, each once (a move to a volume that keeps no
    // owners or modes).
    const QStringList &notes() const { return m_notes; }
    const QList<QUrl> &lastCreated() const { return m_lastCreated; }

    // Seams for tests; set before the job starts.
    void setVolumeIdFunction(VolumeIdFunction function) { m_volumeIdFunction = std::move(function); }
    // On the job's thread, once its question waits for the main thread.
    void setQuestionQueued(std::function<void()> hook) { m_questionQueued = std::move(hook); }
    // CopyFile::Options::fault of every file.
    void setCopyFault(std::function<int(qint64 copied)> fault) { m_copyFault = std::move(fault); }
    // The last say on each file's options.
    void setCopyOptionsHook(std::function<void(const QByteArray &source, CopyFile::Options &)> hook)
    {
        m_copyOptionsHook = std::move(hook);
    }
    // Before a batch of moved sources is removed.
    void setBeforeRemovals(std::function<void()> hook) { m_beforeRemovals = std::move(hook); }
    // On the thread that counts the totals, before it counts.
    void setCountingStarted(std::function<void()> hook) { m_countingStarted = std::move(hook); }
    // False: as on a volume without hard links.
    void setTrashByLink(bool byLink) { m_trashByLink = byLink; }

private:
    friend class ConflictStep;
    using Path = QByteArray; // names are bytes, every system call gets them as they are
    struct Entry
    {
        Path source;
        bool sameVolume;
        Path target; // a placement's own path; empty: the source's name in the destination folder
    };
    std::vector<Entry> plan(const std::optional<quint64> &destinationVolume) const;
    // The totals are counted beside the transfer and shown once known: the copy does not wait
    // for a walk of its whole tree first. A cancel during the count leaves them unset.
    void countTotals(const std::vector<Entry> &work);
    // A placement: to its own path. `syncedVolume`: the volume whose removals wait so far.
    void place(const Entry &entry, std::optional<quint64> &syncedVolume);
    // An item given to the destination folder, under its own name (a copy's name in its own folder).
    void transferInto(const Entry &entry, const Path &destinationFolder);
    void measure(const Path &path, qint64 &bytes, qint64 &files, bool stoppable);
    void transferItem(const Path &source, Path destination, bool sameVolume, bool topLevel);
    // A folder is copied whole under a hidden name beside its final one, its files made there at
    // once, and takes its name only then, never over an item that took the name meanwhile; any
    // other item goes to copyItem.
    bool copyWhole(const Path &source, const Path &destination, bool forMove);
    // `sourceFolder`, `targetFolder`: the opened folders that hold the two (-1: reached by path).
    bool copyItem(const Path &source, const Path &destination, bool forMove, int sourceFolder = -1, int targetFolder = -1);
    // copyItem's two kinds: `st` the source's lstat, null when it could not be read.
    bool copyFile(const Path &source, const Path &target, bool forMove, int sourceFolder, int targetFolder,
                  const struct stat *st);
    bool copyFolder(const Path &source, const Path &target, bool forMove, int sourceFolder, int targetFolder,
                    const struct stat &st);
    // A further name of a multi-link file whose copy exists already: linked to that copy.
    bool linkToCopied(const Path &source, const Path &target, bool forMove, const struct stat &st);
    // The data arrived; where its attributes or (for a move) its owner did not, says so: the item
    // failed, and a move keeps its source.
    bool attributesArrived(const Path &source, int attributeError, int ownerError, bool forMove);
    // The one line that says why a file's copy failed.
    void reportCopyFailure(const Path &source, const Path &target, const CopyFile::Result &result);
    // `replace` of an item that is not a pair of folders: the name holds the old item or the whole
    // new one at every moment, and the old one ends in the Trash. False (reported) when it failed;
    // the old item is then where it was and not in the Trash.
    bool replaceItem(const Path &source, const Path &target, bool sameVolumeMove, bool forMove);
    // replaceItem's two ways: a second link of the old file into the Trash (none: this volume or
    // item allows no such link, the swap is tried), or the two swapping names.
    std::optional<bool> replaceByLink(const Path &source, const Path &target, bool sameVolumeMove, bool forMove,
                                      const struct stat &old);
    bool replaceBySwap(const Path &source, const Path &target, bool sameVolumeMove, bool forMove, const struct stat &old);
    // The prompt promised the Trash: an item that cannot go there stays, and the new one is skipped.
    void reportTrashFailure(const Path &target, const FileSystem::Error &error);
    QString failedVerb() const; // "kopyalanamadı" or "taşınamadı"
    void mergeFolder(const Path &source, const Path &into, bool sameVolume);
    // The answer for a conflict: the one for all, the preset, or the user's.
    ConflictChoice chooseFor(const ConflictStep &step);
    ConflictChoice askConflict(const Path &source, const Path &destination, bool bothFolders);
    std::optional<quint64> volumeOf(const Path &path) const;
    // One line naming the item: "“x” kopyalanamadı: …" unless the text names it already.
    void addError(const QString &verb, int code, const Path &path);
    void prepareFolder(const Path &folder);
    // An item arrived without its owner or mode on a volume that stores none: a move says so once.
    void noteBareVolume();
    // A name taken by `twin`, an item whose name differs only in letter case on a volume that
    // does not tell them apart: reported, the item neither transferred nor counted.
    void addCaseTwin(const Path &source, const Path &twin);
    // A cross-volume move removes its sources in batches: after one syncfs of the destination
    // volume, so a source goes only once its copy is on disk, and only while it still is what
    // was copied.
    void flushRemovals(bool force);
    struct Copied;
    struct RemovalCheck
    {
        int error = 0;
        bool changed = false; // not what was copied: kept
    };
    // One entry of a moved source, removed through its opened parent folder if it is unchanged.
    RemovalCheck removeIfUnchanged(int parentFd, const Path &name, const Copied &copied);

    std::shared_ptr<ConflictDelegate> m_conflicts;
    TrashFunction m_trash;
    Ending m_ending;
    std::optional<ConflictChoice> m_policy;
    bool m_finished = false;
    QList<FileUndoRecord::Pair> m_undoPairs;
    QList<QByteArray> m_created;
    QStringList m_errors;
    QStringList m_notes;
    QList<QUrl> m_lastCreated;
    VolumeIdFunction m_volumeIdFunction;
    std::function<void()> m_questionQueued;
    std::function<int(qint64 copied)> m_copyFault;
    std::function<void(const QByteArray &source, CopyFile::Options &)> m_copyOptionsHook;
    std::function<void()> m_beforeRemovals;
    std::function<void()> m_countingStarted;
    bool m_trashByLink = true;

    mutable std::mutex m_lock;
    qint64 m_totalBytes = 0;
    qint64 m_doneBytes = 0;
    qint64 m_fileBytes = 0;
    qint64 m_totalFiles = 0;
    qint64 m_doneFiles = 0;
    Path m_current; // the item being transferred
    QString m_phase = QStringLiteral("Hesaplanıyor…");
    bool m_cancelled = false;
    struct Copied
    {
        Path entry;
        FileSystem::Stamp identity; // as it was copied; a folder by its device and inode only
        bool folder = false;
    };
    QList<Copied> m_copiedForMove; // source entries a cross-volume move copied, in copy order
    struct Removal
    {
        Copied copied;
        Path reportAs;     // the top item, for the error line
        bool ifEmptyOnly;  // a merged folder: removed only when nothing is left in it
    };
    QList<Removal> m_removals;
    // Change times that removing one name of a multi-link source gave its other names.
    QHash<QPair<quint64, quint64>, QList<qint64>> m_ourChangeTimes; // ns
    qint64 m_removalBytes = 0;
    Path m_destinationVolume; // any path on the destination volume, for syncfs
    QSet<Path> m_preparedFolders;
    QHash<QPair<quint64, quint64>, Path> m_linkedCopies; // (device, inode) of a multi-link file: its copy
    int m_folderDepth = 0; // folders of the copy that hold their descriptors open now
    // While a folder is built under its hidden name: that path, and the name it will take (for
    // the paths that error lines show).
    Path m_unseenBuilt;
    Path m_unseenTarget;
    Path shown(const Path &path) const;
    std::thread m_counter; // counts the totals while the transfer runs
    std::atomic<bool> m_counted{false};
};

// One name conflict as the chosen answer's step meets it (ConflictSteps): the two items, and what
// the job lets a step do with them.
class ConflictStep
{
public:
    using Path = QByteArray;
    ConflictStep(TransferJob &job, const Path &source, const Path &target, bool sameVolume, bool topLevel);

    const Path source;
    Path target; // where the item goes on to, when the step lets it
    const bool sourceIsFolder;
    const bool existingIsFolder;
    bool replacing = false; // the item goes on over the existing one, which goes to the Trash
    bool bothFolders() const { return sourceIsFolder && existingIsFolder; }

    // Reports why the item is not transferred; false, as the step then returns.
    bool fail(const QString &line);
    // The source's content joins the existing folder, each of its items asked about again.
    void mergeFolders();
    // Left where it is: counted as done, so the progress still reaches its end.
    void countAsDone();
    // The name is held by `twin`, an item told apart only by letter case.
    void reportCaseTwin(const Path &twin);

private:
    TransferJob &m_job;
    const bool m_sameVolume;
    const bool m_topLevel;
};
