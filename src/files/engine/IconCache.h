#pragma once

#include "files/engine/FileItem.h"

#include <QIcon>
#include <QImage>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class ThumbnailGenerator;
class Workspace;

// One shared icon per look (every folder, every file of a content type); own icons only for
// packages, aliases, links and untyped files. Icons come from the given Workspace.
namespace IconCache {

inline constexpr int countLimit = 2000;

QString key(const FileItem &item);
QIcon icon(const FileItem &item, const Workspace &workspace);
// Empties the cache (tests install another workspace).
void reset();

} // namespace IconCache

// Thumbnails per file, modification time and edge length; at most one request per key at a
// time, and none again for a key that gave nothing. Main thread only.
class ThumbnailCache
{
public:
    static inline constexpr int countLimit = 600;
    using Completion = std::function<void(const QImage &image)>;

    explicit ThumbnailCache(ThumbnailGenerator &generator);
    ~ThumbnailCache();

    // nullopt for a non-finite edge: such a size names no thumbnail.
    static std::optional<QString> key(const FileItem &item, double size);

    std::optional<QImage> cachedImage(const FileItem &item, double size) const;
    void thumbnail(const FileItem &item, double size, double scale, Completion completion);
    void cancel(const FileItem &item, double size);

    int inflightCount() const;
    bool hasFailed(const QString &key) const;

private:
    struct State;
    ThumbnailGenerator &m_generator;
    std::shared_ptr<State> m_state;
};
