#include "files/engine/ThumbnailCache.h"

#include "platform/Dispatch.h"
#include "platform/ThumbnailGenerator.h"

#include "ManualThumbnails.h"
#include "TempHome.h"
#include "TestWait.h"

#include <QDir>
#include <QImage>

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

class ThumbnailCacheTest : public TempHomeTest
{
protected:
    QString folder() const { return scratch() + QStringLiteral("/list"); }
};

TEST_F(ThumbnailCacheTest, RequestsOncePerKeyAndRemembersFailures)
{
    Dispatch::ManualScheduler scheduler;
    Dispatch::setMain(&scheduler);
    ManualThumbnails generator;
    ThumbnailCache cache(generator);

    const QString a = writeFile(folder() + "/a.png", "x");
    const QString b = writeFile(folder() + "/b.png", "x");
    const FileItem itemA{QUrl::fromLocalFile(a)};
    const FileItem itemB{QUrl::fromLocalFile(b)};
    EXPECT_EQ(ThumbnailCache::key(itemA, 64.0), ThumbnailCache::key(itemA, 64.9));
    EXPECT_NE(ThumbnailCache::key(itemA, 64.0), ThumbnailCache::key(itemA, 128));
    EXPECT_EQ(ThumbnailCache::key(itemA, std::nan("")), std::nullopt);

    int firstCalls = 0, secondCalls = 0, bCalls = 0;
    cache.thumbnail(itemA, 64, 2, [&](const QImage &) { ++firstCalls; });
    cache.thumbnail(itemA, 64.5, 2, [&](const QImage &) { ++secondCalls; });
    cache.thumbnail(itemB, 64, 2, [&](const QImage &) { ++bCalls; });
    cache.thumbnail(itemB, std::numeric_limits<double>::infinity(), 2, [&](const QImage &) { ++bCalls; });
    ASSERT_EQ(generator.requests.size(), 2u);

    // Answers arrive out of order: b fails first, then a succeeds.
    generator.requests[1]->completion(QImage());
    QImage image(4, 4, QImage::Format_ARGB32);
    image.fill(Qt::red);
    generator.requests[0]->completion(image);
    scheduler.runPending();
    EXPECT_EQ(firstCalls, 1);
    EXPECT_EQ(secondCalls, 0);
    EXPECT_EQ(bCalls, 0);
    ASSERT_TRUE(cache.cachedImage(itemA, 64.2).has_value());

    cache.thumbnail(itemA, 64, 2, [&](const QImage &) { ++secondCalls; });
    EXPECT_EQ(secondCalls, 1); // synchronous from the cache
    cache.thumbnail(itemB, 64, 2, [&](const QImage &) { ++bCalls; });
    EXPECT_EQ(generator.requests.size(), 2u); // a failure is not asked again

    // A changed file is a new key and is asked again.
    FileItem changedB = itemB;
    changedB.modified = changedB.modified.addSecs(5);
    cache.thumbnail(changedB, 64, 2, [&](const QImage &) { ++bCalls; });
    EXPECT_EQ(generator.requests.size(), 3u);

    // Folders and packages never ask; cancelling with nothing running does nothing.
    FileItem folderItem = itemA;
    folderItem.isDirectory = true;
    cache.thumbnail(folderItem, 32, 1, [&](const QImage &) { ++firstCalls; });
    cache.cancel(itemA, 999);
    EXPECT_EQ(generator.requests.size(), 3u);

    // A cancelled request frees its key without marking it failed.
    cache.cancel(changedB, 64);
    EXPECT_TRUE(generator.requests[2]->cancelled);
    generator.requests[2]->completion(QImage());
    scheduler.runPending();
    EXPECT_FALSE(cache.hasFailed(*ThumbnailCache::key(changedB, 64)));
    EXPECT_EQ(cache.inflightCount(), 0);

    Dispatch::setMain(nullptr);
}

TEST_F(ThumbnailCacheTest, RealPngThumbnail)
{
    const QString path = folder() + "/foto.png";
    QDir().mkpath(folder());
    QImage big(400, 200, QImage::Format_RGB32);
    big.fill(Qt::blue);
    ASSERT_TRUE(big.save(path));
    ThumbnailGenerator generator;
    ThumbnailCache cache(generator);
    const FileItem item{QUrl::fromLocalFile(path)};
    std::optional<QImage> got;
    cache.thumbnail(item, 64, 2, [&](const QImage &image) { got = image; });
    TestWait::until([&] { return got.has_value(); }, 30000);
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(got->size(), QSize(128, 64));

    bool textCalled = false;
    const QString text = writeFile(folder() + "/not.txt", "hello");
    cache.thumbnail(FileItem(QUrl::fromLocalFile(text)), 64, 1, [&](const QImage &) { textCalled = true; });
    TestWait::until([&] { return cache.inflightCount() == 0; }, 30000);
    EXPECT_FALSE(textCalled);
    EXPECT_TRUE(cache.hasFailed(*ThumbnailCache::key(FileItem(QUrl::fromLocalFile(text)), 64)));
}
