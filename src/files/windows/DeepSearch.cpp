#include "files/windows/DeepSearch.h"

#include "files/engine/FileSorting.h"
#include "platform/Dispatch.h"
#include "platform/TreeWalk.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <utility>

namespace {

double deepSearchRealClock()
{
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return double(timer.nsecsElapsed()) / 1e9;
}

// A name in the walk's one buffer: an ASCII name (nearly all of them) widened in place with no
// allocation while the buffer is not shared; any other name as the file system's decoding reads it.
void deepSearchDecode(QString &into, const char *raw)
{
    qsizetype length = 0;
    bool ascii = true;
    for (const char *c = raw; *c; ++c, ++length)
        ascii = ascii && static_cast<unsigned char>(*c) < 0x80;
    if (!ascii) {
        into = QFile::decodeName(raw);
        return;
    }
    into.resize(length);
    char16_t *to = reinterpret_cast<char16_t *>(into.data());
    for (qsizetype i = 0; i < length; ++i)
        to[i] = char16_t(static_cast<unsigned char>(raw[i]));
}

// Deliveries come from the walk's thread: always the real main loop, whatever scheduler a test
// installed for timers.
void deepSearchMain(std::function<void()> fn)
{
    if (QCoreApplication *app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, std::move(fn), Qt::QueuedConnection);
}

} // namespace

std::shared_ptr<DeepSearch> DeepSearch::make(const QUrl &root, const QString &query, bool includeHidden)
{
    return std::shared_ptr<DeepSearch>(new DeepSearch(root, query, includeHidden));
}

DeepSearch::DeepSearch(const QUrl &root, const QString &query, bool includeHidden)
    : m_root(root), m_query(query), m_includeHidden(includeHidden)
{
}

void DeepSearch::start()
{
    m_running = true;
    std::weak_ptr<DeepSearch> weak = weak_from_this();
    const QString root = m_root.toLocalFile();
    const QString query = m_query;
    const bool hidden = m_includeHidden;
    const bool names = namesOnly;
    Clock walkClock = clock ? clock : Clock(&deepSearchRealClock);
    Dispatch::globalAsync([weak, root, query, hidden, names, walkClock] {
        const auto stopped = [&weak] {
            const std::shared_ptr<DeepSearch> search = weak.lock();
            return !search || search->isCancelled();
        };
        // A batch already on its way still arrives after a cancel; only the last one is dropped.
        const auto deliver = [&weak](QList<FileItemPtr> batch) {
            std::shared_ptr<DeepSearch> search = weak.lock();
            if (!search)
                return;
            deepSearchMain([search, batch = std::move(batch)] {
                if (search->onBatch)
                    search->onBatch(batch, false);
            });
        };
        QList<FileItemPtr> last;
        const Outcome outcome = walk(root, query, hidden, names, walkClock, stopped, deliver, last);
        if (outcome == Outcome::stopped)
            return;
        deepSearchMain([weak, last, truncated = outcome == Outcome::truncated] {
            std::shared_ptr<DeepSearch> search = weak.lock();
            if (!search || search->isCancelled())
                return;
            search->m_running = false;
            search->m_truncated = truncated;
            if (search->onBatch)
                search->onBatch(last, true);
        });
    });
}

bool DeepSearch::runNow(const QUrl &root, const QString &query, bool includeHidden, bool namesOnly,
                        const Batch &deliver, Clock clock)
{
    QList<FileItemPtr> last;
    const Outcome outcome = walk(
        root.toLocalFile(), query, includeHidden, namesOnly, clock ? clock : Clock(&deepSearchRealClock),
        [] { return false; }, [&deliver](QList<FileItemPtr> batch) { deliver(batch, false); }, last);
    deliver(last, true);
    return outcome == Outcome::truncated;
}

void DeepSearch::cancel()
{
    {
        std::lock_guard lock(m_lock);
        m_cancelled = true;
    }
    m_running = false;
}

bool DeepSearch::isCancelled() const
{
    std::lock_guard lock(m_lock);
    return m_cancelled;
}

DeepSearch::Outcome DeepSearch::walk(const QString &root, const QString &query, bool includeHidden, bool namesOnly,
                                     const Clock &clock, const std::function<bool()> &stopped,
                                     const std::function<void(QList<FileItemPtr>)> &deliver,
                                     QList<FileItemPtr> &last)
{
    QList<FileItemPtr> pending;
    int count = 0;
    double lastDelivery = clock();
    // The owner and the clock are asked every so many entries, not at each: on a large folder
    // those calls would cost more than the names' test.
    constexpr int checkEvery = 64;
    int sinceCheck = 0;
    Outcome outcome = Outcome::complete;

    // Each entry is tested by its name alone, so a folder deep down costs what one near the root
    // does; the location is the path the walk took, which is the resolved one, as links are never
    // followed.
    const QString rootPrefix = root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/');
    const NameFilter::Query filter(query);
    QString prefix;
    FileItem::FolderPtr folderOfItems; // shared by the matches of one folder
    QString location;
    QString name;
    const auto checkNow = [&] {
        sinceCheck = 0;
        if (stopped()) {
            outcome = Outcome::stopped;
            return false;
        }
        if (!pending.isEmpty() && clock() - lastDelivery > batchInterval) {
            deliver(std::exchange(pending, {}));
            lastDelivery = clock();
        }
        return true;
    };
    TreeWalk::Visitor visitor;
    visitor.folder = [&](const TreeWalk::Folder &folder) {
        if (!checkNow())
            return false;
        const QString relative = QFile::decodeName(folder.relative);
        prefix = relative.isEmpty() ? rootPrefix : rootPrefix + relative + QLatin1Char('/');
        folderOfItems.reset();
        location = relative.isEmpty() ? QStringLiteral(".") : relative;
        return true;
    };
    visitor.entry = [&](const TreeWalk::Folder &folder, const char *raw, bool isFolder) {
        if (++sinceCheck >= checkEvery && !checkNow())
            return TreeWalk::Next::stop;
        if (!includeHidden && raw[0] == '.')
            return TreeWalk::Next::skip;
        deepSearchDecode(name, raw);
        const TreeWalk::Next next = isFolder ? TreeWalk::Next::go : TreeWalk::Next::skip;
        if (filter.matches(name)) {
            const QString path = prefix + name;
            if (!folderOfItems)
                folderOfItems = FileItem::FolderPtr(new FileItem::Folder(prefix));
            // The item's URL is the path's, as it was when made from it: no URL built per match.
            auto item = std::make_shared<FileItem>(
                folderOfItems, name, QUrl(),
                namesOnly ? std::nullopt : FileItem::Values::readAt(folder.fd, raw, path, name));
            item->location = location;
            pending.append(item);
            if (++count >= resultLimit) {
                outcome = Outcome::truncated;
                return TreeWalk::Next::stop;
            }
        }
        return next;
    };
    TreeWalk::walk(QFile::encodeName(root), visitor);
    if (outcome != Outcome::stopped)
        last = std::move(pending);
    return outcome;
}
