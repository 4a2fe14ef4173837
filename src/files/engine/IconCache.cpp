#include "files/engine/IconCache.h"

#include "platform/Workspace.h"

#include <QCache>

#include <mutex>

namespace {

struct IcStore
{
    std::mutex mutex;
    QCache<QString, QIcon> cache{IconCache::countLimit};
};

IcStore &icStore()
{
    static IcStore store;
    return store;
}

} // namespace

namespace IconCache {

QString key(const FileItem &item)
{
    if (item.launcher)
        return QStringLiteral("a:") + item.path();
    if (item.isPackage || item.isAlias || item.isSymlink)
        return QStringLiteral("p:") + item.path();
    if (item.isDirectory)
        return QStringLiteral("dir");
    if (item.contentType)
        return QStringLiteral("t:") + *item.contentType;
    return QStringLiteral("p:") + item.path();
}

QIcon icon(const FileItem &item, const Workspace &workspace)
{
    const QString k = key(item);
    IcStore &store = icStore();
    {
        std::lock_guard lock(store.mutex);
        if (const QIcon *hit = store.cache.object(k))
            return *hit;
    }
    const Workspace &ws = workspace;
    QIcon fetched;
    if (k == QLatin1String("dir"))
        fetched = ws.drawnIconForFolder();
    else if (item.launcher)
        fetched = ws.applicationIcon(item.path());
    else if (k.startsWith(QLatin1String("t:")))
        fetched = ws.drawnIconForContentType(*item.contentType);
    else
        fetched = ws.drawnIconForFile(item.path());
    std::lock_guard lock(store.mutex);
    store.cache.insert(k, new QIcon(fetched));
    return fetched;
}

void reset()
{
    IcStore &store = icStore();
    std::lock_guard lock(store.mutex);
    store.cache.clear();
}

} // namespace IconCache
