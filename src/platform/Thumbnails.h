#pragma once

#include <QImage>
#include <QSize>
#include <QString>

#include <functional>
#include <memory>

// Thumbnails of files, made on a background queue: the desktop's shared thumbnail cache
// (~/.cache/thumbnails) when it holds one for the file as it is now, else the image scaled when
// Qt can read it, else the picture of the installed thumbnailer for its type (a ".thumbnailer"
// file in the XDG data folders: documents, videos, fonts), which is kept in that cache for every
// file manager of the desktop.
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
