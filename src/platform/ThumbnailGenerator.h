#pragma once

#include <QImage>
#include <QSize>
#include <QString>

#include <functional>
#include <memory>

// Makes thumbnails of files, shared with the desktop's other programs through the thumbnail store
// (ThumbnailStore): a thumbnail found there for the file's URI and modification time is taken as
// it is; one made here (from an image Qt can read, else by the desktop's thumbnailer for the
// file's type, on a background queue) is written there for the others.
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
