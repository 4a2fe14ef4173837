#include "files/windows/DeepSearch.h"

#include "files/engine/FileSorting.h"
#include "platform/Dispatch.h"
#include "platform/Workspace.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <dirent.h>
#include <optional>
#include <sys/stat.h>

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

// The entry's folder relative to the root, both with links resolved; "." for the root itself.
QString deepSearchLocation(const QString &realRoot, const QString &parent)
{
    const QString realParent = QFileInfo(parent).canonicalFilePath();
    const QString resolved = realParent.isEmpty() ? parent : realParent;
    QString location = resolved;
    if (resolved.startsWith(realRoot)) {
        location = resolved.mid(realRoot.size());
        while (location.startsWith(QLatin1Char('/')))
            location.remove(0, 1);
    }
    return location.isEmpty() ? QStringLiteral(".") : location;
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
    Clock walkClock = clock ? clock : Clock(&deepSearchRealClock);
    Dispatch::globalAsync(
        [weak, root, query, hidden, walkClock] { walk(weak, root, query, hidden, walkClock); });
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

void DeepSearch::walk(std::weak_ptr<DeepSearch> weak, QString root, QString query, bool includeHidden,
                      Clock clock)
{
    QList<FileItemPtr> pending;
    int count = 0;
    double lastDelivery = clock();

    auto finish = [&weak, &pending](bool truncated) {
        QList<FileItemPtr> batch = pending;
        deepSearchMain([weak, batch, truncated] {
            std::shared_ptr<DeepSearch> search = weak.lock();
            if (!search || search->isCancelled())
                return;
            search->m_running = false;
            search->m_truncated = truncated;
            if (search->onBatch)
                search->onBatch(batch, true);
        });
    };

    const QString realRoot = [&root] {
        const QString real = QFileInfo(root).canonicalFilePath();
        return real.isEmpty() ? root : real;
    }();

    DIR *top = ::opendir(QFile::encodeName(root).constData());
    if (!top) {
        finish(false);
        return;
    }
    ::closedir(top);

    const Workspace &workspace = Workspace::shared();
    const NameFilter::Query filter(query);
    // Depth first: a stack of folders still to list, each listed in full when reached.
    QStringList stack{root};
    while (!stack.isEmpty()) {
        const QString folder = stack.takeLast();
        DIR *dir = ::opendir(QFile::encodeName(folder).constData());
        if (!dir)
            continue; // unreadable: skipped without a message
        const QString prefix = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
        std::optional<QString> location; // one per folder, at its first match
        QStringList subfolders;
        while (dirent *entry = ::readdir(dir)) {
            const char *raw = entry->d_name;
            if (raw[0] == '.' && (raw[1] == 0 || (raw[1] == '.' && raw[2] == 0)))
                continue;
            std::shared_ptr<DeepSearch> search = weak.lock();
            if (!search || search->isCancelled()) {
                ::closedir(dir);
                return;
            }
            if (!includeHidden && raw[0] == '.')
                continue;
            const QString name = QFile::decodeName(raw);
            bool isFolder = entry->d_type == DT_DIR;
            QString path;
            if (entry->d_type == DT_UNKNOWN) {
                path = prefix + name;
                struct stat st
                {
                };
                isFolder = ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISDIR(st.st_mode);
            }
            if (isFolder) {
                if (path.isEmpty())
                    path = prefix + name;
                if (!workspace.isFilePackage(path))
                    subfolders.append(path);
            }
            if (filter.matches(name)) {
                if (path.isEmpty())
                    path = prefix + name;
                auto item = std::make_shared<FileItem>(QUrl::fromLocalFile(path));
                if (!location)
                    location = deepSearchLocation(realRoot, folder);
                item->location = *location;
                pending.append(item);
                if (++count >= resultLimit) {
                    ::closedir(dir);
                    finish(true);
                    return;
                }
            }
            if (!pending.isEmpty() && clock() - lastDelivery > batchInterval) {
                QList<FileItemPtr> batch = pending;
                pending.clear();
                lastDelivery = clock();
                deepSearchMain([search, batch] {
                    if (search->onBatch)
                        search->onBatch(batch, false);
                });
            }
        }
        ::closedir(dir);
        // Pushed in reverse so the first subfolder is listed next.
        for (auto it = subfolders.crbegin(); it != subfolders.crend(); ++it)
            stack.append(*it);
    }
    finish(false);
}
