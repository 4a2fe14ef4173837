#include "files/engine/ThumbnailCache.h"

#include "platform/Dispatch.h"
#include "platform/ThumbnailGenerator.h"

#include <QCache>
#include <QHash>
#include <QSet>

#include <cmath>

struct ThumbnailCache::State
{
    QCache<QString, QImage> cache{ThumbnailCache::countLimit};
    QHash<QString, std::shared_ptr<ThumbnailGenerator::Request>> inflight;
    QSet<QString> failed;
};

ThumbnailCache::ThumbnailCache(ThumbnailGenerator &generator)
    : m_generator(generator), m_state(std::make_shared<State>())
{
}

ThumbnailCache::~ThumbnailCache() = default;

std::optional<QString> ThumbnailCache::key(const FileItem &item, double size)
{
    if (!std::isfinite(size))
        return std::nullopt;
    const double edge = std::trunc(size);
    if (std::abs(edge) >= 9.0e18)
        return std::nullopt;
    const QString mtime = QString::number(double(item.modified.toMSecsSinceEpoch()) / 1000.0, 'f', 3);
    return item.path() + QLatin1Char('|') + mtime + QLatin1Char('|') + QString::number(qint64(edge));
}

std::optional<QImage> ThumbnailCache::cachedImage(const FileItem &item, double size) const
{
    const std::optional<QString> k = key(item, size);
    if (!k)
        return std::nullopt;
    if (const QImage *hit = m_state->cache.object(*k))
        return *hit;
    return std::nullopt;
}

void ThumbnailCache::thumbnail(const FileItem &item, double size, double scale, Completion completion)
{
    if (item.isDirectory || item.isPackage)
        return;
    const std::optional<QString> k = key(item, size);
    if (!k)
        return;
    if (const QImage *hit = m_state->cache.object(*k)) {
        if (completion)
            completion(*hit);
        return;
    }
    if (m_state->inflight.contains(*k) || m_state->failed.contains(*k))
        return;
    const std::weak_ptr<State> weak = m_state;
    const QString keyText = *k;
    auto slot = std::make_shared<std::shared_ptr<ThumbnailGenerator::Request>>();
    auto request = m_generator.generate(
        item.path(), size, scale, [weak, keyText, slot, completion](const QImage &image) {
            Dispatch::mainAsync([weak, keyText, slot, completion, image] {
                const std::shared_ptr<State> state = weak.lock();
                if (!state)
                    return;
                // A cancelled request, or one replaced after a cancel, is no longer ours.
                const auto it = state->inflight.constFind(keyText);
                const bool current = it != state->inflight.constEnd() && *it == *slot;
                if (current)
                    state->inflight.remove(keyText);
                if (image.isNull()) {
                    if (current)
                        state->failed.insert(keyText);
                    return;
                }
                if (!current)
                    return;
                state->cache.insert(keyText, new QImage(image));
                if (completion)
                    completion(image);
            });
        });
    *slot = request;
    m_state->inflight.insert(keyText, request);
}

void ThumbnailCache::cancel(const FileItem &item, double size)
{
    const std::optional<QString> k = key(item, size);
    if (!k)
        return;
    if (const auto request = m_state->inflight.take(*k))
        request->cancel();
}

int ThumbnailCache::inflightCount() const
{
    return int(m_state->inflight.size());
}

bool ThumbnailCache::hasFailed(const QString &key) const
{
    return m_state->failed.contains(key);
}
