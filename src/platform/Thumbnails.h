#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

// Thumbnails of files, shared with the desktop's other programs through the freedesktop.org
// thumbnail cache ($XDG_CACHE_HOME/thumbnails): a thumbnail found there for the file's URI and
// modification time is taken as it is; one made here (from an image Qt can read, else by the
// desktop's thumbnailer for the file's type, on a background queue) is written there for the others.
class ThumbnailGenerator
{
public:
    // One running request; cancel() makes it end without an image.
    class Request
    {
    public:
        virtual ~Request() = default;
        virtual void cancel() = 0;
    };

    // Called once, on a background thread, with a null image when none could be made.
    using Completion = std::function<void(const QImage &image)>;

    virtual ~ThumbnailGenerator() = default;
    // `edge` in points, `scale` the screen's factor: the image fits edge*scale pixels.
    virtual std::shared_ptr<Request> generate(const QString &path, double edge, double scale, Completion completion);

    static ThumbnailGenerator &shared();
    static void setShared(ThumbnailGenerator *generator); // nullptr restores the default
};

namespace ThumbnailStore {

// The URI a file's thumbnail is filed under, escaped as GLib escapes it (the cache's names are
// the MD5 of these bytes, so another escaping would never meet the others' thumbnails).
QByteArray fileUri(const QByteArray &nativePath);
// "$XDG_CACHE_HOME/thumbnails/<size>/<md5 of the URI>.png" for the size that holds `pixels`
// (normal 128, large 256, x-large 512, xx-large 1024).
QString pathFor(const QByteArray &nativePath, int pixels);
// The cached thumbnail of the file, at `pixels` or larger, when it names the file's URI and its
// modification time (seconds); none otherwise.
std::optional<QImage> lookUp(const QByteArray &nativePath, qint64 modifiedSeconds, qint64 size, int pixels);
// Files a thumbnail made here; nothing for a file inside the cache itself.
void store(const QByteArray &nativePath, qint64 modifiedSeconds, qint64 size, int pixels, const QImage &image);

} // namespace ThumbnailStore
