#pragma once

#include <QImage>
#include <QSize>
#include <QString>

#include <functional>
#include <memory>

// Thumbnails of files. Images that Qt can read are scaled on a background queue; other files
// get none (there is no system thumbnail service here).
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
