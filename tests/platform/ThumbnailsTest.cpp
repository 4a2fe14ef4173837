#include "PipeReaderWatch.h"
#include "TempHome.h"
#include "platform/DesktopEntry.h"
#include "platform/Thumbnails.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QUrl>
#include <chrono>
#include <condition_variable>
#include <atomic>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

class ThumbnailsTest : public TempHomeTest
{
protected:
    static QImage make(const QString &path, double edge)
    {
        std::mutex lock;
        std::condition_variable ended;
        bool done = false;
        QImage made;
        ThumbnailGenerator generator;
        generator.generate(path, edge, 1.0, [&](const QImage &image) {
            std::lock_guard<std::mutex> hold(lock);
            made = image;
            done = true;
            ended.notify_all();
        });
        std::unique_lock<std::mutex> hold(lock);
        ended.wait_for(hold, std::chrono::seconds(60), [&] { return done; });
        return made;
    }

    QString cached(const QString &bucket, const QString &path) const
    {
        const QByteArray uri = QUrl::fromLocalFile(path).toEncoded();
        return home() + QStringLiteral("/.cache/thumbnails/") + bucket + QLatin1Char('/') +
               QString::fromLatin1(QCryptographicHash::hash(uri, QCryptographicHash::Md5).toHex()) +
               QStringLiteral(".png");
    }
};

} // namespace

TEST_F(ThumbnailsTest, TheDesktopsThumbnailersDrawWhatQtCannotAndTheirCacheIsShared)
{
    QImage picture(400, 300, QImage::Format_RGB32);
    picture.fill(Qt::red);
    const QString sample = scratch() + QStringLiteral("/örnek.png");
    ASSERT_TRUE(picture.save(sample));
    const QString folder = XdgDirs::current().dataHome + QStringLiteral("/thumbnailers");
    QDir().mkpath(folder);
    const QString thumbnailer = writeFile(folder + QStringLiteral("/deneme.thumbnailer"),
                                          "[Thumbnailer Entry]\nTryExec=/bin/cp\nExec=/bin/cp " + sample.toUtf8() +
                                              " %o\nMimeType=application/pdf;\n");
    const QString pdf = writeFile(home() + QStringLiteral("/belge.pdf"), "%PDF-1.4\n%\xe2\xe3\xcf\xd3\n");

    const QImage made = make(pdf, 200);
    EXPECT_EQ(made.size(), QSize(200, 150));
    // Kept where every file manager of the desktop looks, for the file as it is now.
    const QImage kept(cached(QStringLiteral("large"), pdf));
    EXPECT_EQ(kept.size(), QSize(256, 192));
    EXPECT_EQ(kept.text(QStringLiteral("Thumb::URI")), QUrl::fromLocalFile(pdf).toString(QUrl::FullyEncoded));
    EXPECT_EQ(kept.text(QStringLiteral("Thumb::MTime")),
              QString::number(QFileInfo(pdf).lastModified().toSecsSinceEpoch()));

    // Read back from the cache, also a smaller size, without the thumbnailer.
    QFile::remove(thumbnailer);
    EXPECT_EQ(make(pdf, 100).size(), QSize(100, 75));
    // Once the file changes, the cached picture no longer describes it.
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(QFileInfo(pdf).lastModified().addSecs(60), QFileDevice::FileModificationTime));
    file.close();
    EXPECT_TRUE(make(pdf, 100).isNull());

    // A thumbnailer that fails draws nothing and leaves nothing behind.
    writeFile(thumbnailer, "[Thumbnailer Entry]\nExec=/bin/false %i %o\nMimeType=application/pdf;\n");
    EXPECT_TRUE(make(pdf, 100).isNull());
    EXPECT_EQ(QDir(home() + QStringLiteral("/.cache/thumbnails/normal"))
                  .entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList());
    // Pictures Qt reads are drawn as before.
    EXPECT_EQ(make(sample, 40).size(), QSize(40, 30));
}

TEST_F(ThumbnailsTest, ANamedPipeIsNeverOpenedToBeRead)
{
    const QString pipe = home() + QStringLiteral("/boru.png");
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0644), 0);
    // A writer that may open without waiting finds a reader waiting in the pipe, and frees it.
    PipeReaderWatch watch(pipe);
    EXPECT_TRUE(make(pipe, 64).isNull());
    EXPECT_FALSE(watch.readerFound());
}
