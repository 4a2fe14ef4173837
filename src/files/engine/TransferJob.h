#pragma once

#include "files/engine/FileUndoRecord.h"
#include "files/engine/TransferDecision.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QUuid>

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>

enum class ConflictChoice
{
    replace,
    skip,
    keepBoth
};

// The user's answer to one conflict.
struct ConflictAnswer
{
    ConflictChoice choice = ConflictChoice::skip;
    bool applyToRest = false;
};

// The name-conflict question, asked on the main thread through Dialogs.
namespace ConflictPrompt {
ConflictAnswer ask(const QString &source, const QString &destination, bool bothFolders);
QString detailLine(const QString &path, const QString &label);
} // namespace ConflictPrompt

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
    using PromptFunction = std::function<ConflictAnswer(const QString &source, const QString &destination, bool bothFolders)>;

    TransferJob(QList<QUrl> sources, QUrl destination, TransferKind kind);

    const QUuid id = QUuid::createUuid();
    const QList<QUrl> sources;
    const QUrl destination;
    const TransferKind kind;

    // Runs run() on a new thread; then, on the main queue, `completion`.
    void start(std::function<void()> completion);
    void run();
    void cancel();
    bool isCancelled() const;
    Snapshot snapshot() const;
    QString title() const;
    QString destinationText() const;

    static bool isDirectory(const QString &path); // lstat: a link is never a folder
    static bool isSymlink(const QString &path);
    static qint64 fileSize(const QString &path);
    static std::optional<quint64> volumeID(const QString &path); // st_dev

    // While closed (at quit), every conflict is answered "skip" without asking.
    static void setPromptsClosed(bool closed);
    static bool promptsClosed();

    static bool throttle();
    static void setThrottle(bool on);
    static std::optional<ConflictChoice> presetConflictChoice;

    // Written by the job's thread, read at its end on the main thread.
    bool finished = false;
    std::optional<ConflictChoice> policy;
    QList<FileUndoRecord::Pair> undoPairs;
    QStringList created;
    QStringList errors;
    QList<QUrl> lastCreated;

    // Seams for tests.
    VolumeIdFunction volumeIdFunction;
    PromptFunction promptFunction;

private:
    void measure(const QString &path, qint64 &bytes, qint64 &files, bool stoppable);
    void transferItem(const QString &source, QString destination, bool sameVolume, bool topLevel);
    bool copyItem(const QString &source, const QString &destination, bool forMove);
    void mergeFolder(const QString &source, const QString &into, bool sameVolume);
    ConflictChoice askConflict(const QString &source, const QString &destination, bool bothFolders);
    std::optional<quint64> volumeOf(const QString &path) const;

    mutable std::mutex m_lock;
    qint64 m_totalBytes = 0;
    qint64 m_doneBytes = 0;
    qint64 m_fileBytes = 0;
    qint64 m_totalFiles = 0;
    qint64 m_doneFiles = 0;
    QString m_current;
    QString m_phase = QStringLiteral("Hesaplanıyor…");
    bool m_cancelled = false;
    QStringList m_copiedForMove; // source entries a cross-volume move copied, in copy order
};
