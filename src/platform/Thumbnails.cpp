#include "platform/Thumbnails.h"

#include "platform/Dispatch.h"

#include <QImageReader>

#include <atomic>

namespace {

class ThGenRequest final : public ThumbnailGenerator::Request
{
public:
    void cancel() override { cancelled = true; }
    std::atomic<bool> cancelled{false};
};

std::atomic<ThumbnailGenerator *> g_thumbnailOverride{nullptr};

} // namespace

std::shared_ptr<ThumbnailGenerator::Request> ThumbnailGenerator::generate(const QString &path, double edge,
                                                                          double scale, Completion completion)
{
    auto request = std::make_shared<ThGenRequest>();
    Dispatch::globalAsync([path, edge, scale, request, completion = std::move(completion)] {
        QImage image;
        if (!request->cancelled) {
            QImageReader reader(path);
            reader.setAutoTransform(true);
            const int pixels = std::max(1, int(edge * std::max(scale, 1.0)));
            const QSize full = reader.size();
            if (full.isValid())
                reader.setScaledSize(full.scaled(pixels, pixels, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
            if (reader.canRead())
                image = reader.read();
            if (!image.isNull() && (image.width() > pixels || image.height() > pixels))
                image = image.scaled(pixels, pixels, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        }
        completion(request->cancelled ? QImage() : image);
    });
    return request;
}

ThumbnailGenerator &ThumbnailGenerator::shared()
{
    static ThumbnailGenerator fallback;
    ThumbnailGenerator *over = g_thumbnailOverride.load();
    return over ? *over : fallback;
}

void ThumbnailGenerator::setShared(ThumbnailGenerator *generator)
{
    g_thumbnailOverride = generator;
}
