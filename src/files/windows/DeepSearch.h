#pragma once

#include "files/engine/FileItem.h"

#include <QList>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>
#include <mutex>

// One recursive name search below a folder: walks the tree depth first on a background queue
// (links reported, never followed; every folder entered, whatever its name; hidden entries
// skipped unless asked for), builds an item for every match and hands the results to its owner in
// batches on the main queue, at most `resultLimit` of them.
class DeepSearch : public std::enable_shared_from_this<DeepSearch>
{
public:
    static constexpr int resultLimit = 5000;
    static constexpr double batchInterval = 0.25;

    using Batch = std::function<void(const QList<FileItemPtr> &items, bool finished)>;
    using Clock = std::function<double()>;

    static std::shared_ptr<DeepSearch> make(const QUrl &root, const QString &query, bool includeHidden);

    const QUrl &root() const { return m_root; }
    const QString &query() const { return m_query; }
    bool includeHidden() const { return m_includeHidden; }
    bool isRunning() const { return m_running; }
    bool isTruncated() const { return m_truncated; }

    // Receives every delivery on the main queue; set before start().
    Batch onBatch;
    // The walk's clock for batching (monotonic seconds); the real one unless a test sets it.
    Clock clock;
    // Items carry their name and location only, for an owner that lists names: no file values
    // and no type lookup (the type database's first use costs more than a small tree's walk).
    bool namesOnly = false;

    void start();
    void cancel();
    bool isCancelled() const;

    // The same search on the calling thread, for a caller with no event loop to deliver to:
    // batches go to `deliver` as the walk fills them, the last one with `finished`. True when the
    // result limit cut it short.
    static bool runNow(const QUrl &root, const QString &query, bool includeHidden, bool namesOnly,
                       const Batch &deliver, Clock clock = {});

private:
    DeepSearch(const QUrl &root, const QString &query, bool includeHidden);
    enum class Outcome { complete, truncated, stopped };
    // `stopped` is asked now and then; `deliver` gets every batch but the last, which the caller
    // hands on with the outcome.
    static Outcome walk(const QString &root, const QString &query, bool includeHidden, bool namesOnly,
                        const Clock &clock, const std::function<bool()> &stopped,
                        const std::function<void(QList<FileItemPtr>)> &deliver, QList<FileItemPtr> &last);

    QUrl m_root;
    QString m_query;
    bool m_includeHidden = false;
    bool m_running = false;
    bool m_truncated = false;
    bool m_cancelled = false;
    mutable std::mutex m_lock;
};
