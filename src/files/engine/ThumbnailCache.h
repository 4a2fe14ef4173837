#pragma once

#include "files/engine/FileItem.h"

#include <QImage>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class ThumbnailGenerator;

// The file manager's thumbnails in memory, per file, modification time and edge length; at most
// one request to the generator per key at a time, and none again for a key that gave nothing.
// (What the generator makes is also kept on disk, in the desktop's ThumbnailStore.) Main thread only.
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
