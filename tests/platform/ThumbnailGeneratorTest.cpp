#include "ManualThumbnails.h"
#include "PipeReaderWatch.h"
#include "TempHome.h"
#include "TestWait.h"
#include "platform/DesktopEntry.h"
#include "platform/Dispatch.h"
#include "platform/ThumbnailGenerator.h"
#include "platform/ThumbnailStore.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QThreadPool>
#include <QUrl>
#include <atomic>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class ThumbnailGeneratorTest : public TempHomeTest
{
protected:
    static QImage make(const QString &path, double edge, double scale = 1.0)
    {
        ThumbnailGenerator generator;
        return generatedThumbnail(generator, path, edge, scale);
    }

    QString stored(const QString &bucket, const QString &path) const
    {
        const QByteArray uri = QUrl::fromLocalFile(path).toEncoded();
        return home() + QStringLiteral("/.cache/thumbnails/") + bucket + QLatin1Char('/') +
               QString::fromLatin1(QCryptographicHash::hash(uri, QCryptographicHash::Md5).toHex()) +
               QStringLiteral(".png");
    }

    QString folder() const { return scratch() + QStringLiteral("/list"); }

    // A one-colour PNG for a thumbnailer to hand back.
    QString picture(const QString &name, const QSize &size, Qt::GlobalColor color) const
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(color);
        const QString path = scratch() + QLatin1Char('/') + name;
        EXPECT_TRUE(image.save(path, "PNG")) << path.toStdString();
        return path;
    }
};

} // namespace

TEST_F(ThumbnailGeneratorTest, TheDesktopsThumbnailersDrawWhatQtCannotAndTheirThumbnailsAreShared)
{
    const QString sample = picture(QStringLiteral("örnek.png"), QSize(400, 300), Qt::red);
    const QString folder = XdgDirs::current().dataHome + QStringLiteral("/thumbnailers");
    QDir().mkpath(folder);
    const QString thumbnailer = writeFile(folder + QStringLiteral("/deneme.thumbnailer"),
                                          "[Thumbnailer Entry]\nTryExec=/bin/cp\nExec=/bin/cp " + sample.toUtf8() +
                                              " %o\nMimeType=application/pdf;\n");
    const QString pdf = writeFile(home() + QStringLiteral("/belge.pdf"), "%PDF-1.4\n%\xe2\xe3\xcf\xd3\n");

    const QImage made = make(pdf, 200);
    EXPECT_EQ(made.size(), QSize(200, 150));
    // Kept where every file manager of the desktop looks, for the file as it is now.
    const QImage kept(stored(QStringLiteral("large"), pdf));
    EXPECT_EQ(kept.size(), QSize(256, 192));
    EXPECT_EQ(kept.text(QStringLiteral("Thumb::URI")), QUrl::fromLocalFile(pdf).toString(QUrl::FullyEncoded));
    EXPECT_EQ(kept.text(QStringLiteral("Thumb::MTime")),
              QString::number(QFileInfo(pdf).lastModified().toSecsSinceEpoch()));

    // Read back from the store, also a smaller size, without the thumbnailer.
    QFile::remove(thumbnailer);
    EXPECT_EQ(make(pdf, 100).size(), QSize(100, 75));
    // Once the file changes, the stored picture no longer describes it.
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

TEST_F(ThumbnailGeneratorTest, ANamedPipeIsNeverOpenedToBeRead)
{
    const QString pipe = home() + QStringLiteral("/boru.png");
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0644), 0);
    // A writer that may open without waiting finds a reader waiting in the pipe, and frees it.
    PipeReaderWatch watch(pipe);
    EXPECT_TRUE(make(pipe, 64).isNull());
    EXPECT_FALSE(watch.readerFound());
}

// A file Qt cannot read gets its thumbnail from the desktop's thumbnailer for its type, run as
// the other file managers run it (%s %u %o %i), and that thumbnail is filed in the shared store.
TEST_F(ThumbnailGeneratorTest, ThumbnailsOfOtherTypesComeFromTheDesktopsThumbnailers)
{
    QDir().mkpath(folder());
    const QString made = picture(QStringLiteral("made.png"), QSize(300, 300), Qt::green);
    const QString args = scratch() + QStringLiteral("/args");
    const QString tool = writeScript(programs() + QStringLiteral("/belge-thumbnailer"),
                                     "printf '%s\\n' \"$@\" > '" + QFile::encodeName(args) + "'\ncp '"
                                         + QFile::encodeName(made) + "' \"$4\"\n");
    writeFile(home() + QStringLiteral("/.local/share/thumbnailers/belge.thumbnailer"),
              "[Thumbnailer Entry]\nTryExec=" + QFile::encodeName(tool) + "\nExec=" + QFile::encodeName(tool)
                  + " -s %s %u %o %i\nMimeType=application/pdf;\n");
    // A thumbnailer whose program is missing is passed over.
    writeFile(home() + QStringLiteral("/.local/share/thumbnailers/yok.thumbnailer"),
              "[Thumbnailer Entry]\nTryExec=/yok/program\nExec=/yok/program %u %o\nMimeType=text/plain;\n");

    const QString document = writeFile(folder() + QStringLiteral("/rapor ğ.pdf"), "%PDF-1.4\n%\xe2\xe3\xcf\xd3\n");
    const QImage shown = make(document, 64, 2);
    EXPECT_EQ(shown.size(), QSize(128, 128));
    EXPECT_EQ(shown.pixelColor(5, 5), QColor(Qt::green));
    const QByteArray native = QFile::encodeName(document);
    QFile argsFile(args);
    ASSERT_TRUE(argsFile.open(QIODevice::ReadOnly));
    const QStringList got = QString::fromUtf8(argsFile.readAll()).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(got.size(), 5);
    EXPECT_EQ(got.mid(0, 3), (QStringList{"-s", "128", QString::fromLatin1(ThumbnailStore::fileUri(native))}));
    EXPECT_TRUE(got[3].endsWith(QStringLiteral(".png"))) << got[3].toStdString();
    EXPECT_EQ(got[4], document);
    EXPECT_TRUE(QFileInfo(ThumbnailStore::pathFor(native, 128)).isFile());

    EXPECT_TRUE(make(writeFile(folder() + QStringLiteral("/not.txt"), "hello"), 64, 2).isNull());
}

// Thumbnailers that take their time hold up none of the shared pool's other work (folder reads
// among it), however many files wait for them.
TEST_F(ThumbnailGeneratorTest, SlowThumbnailersLeaveTheSharedPoolFree)
{
    QDir().mkpath(folder());
    const QString made = picture(QStringLiteral("made.png"), QSize(64, 64), Qt::green);
    const QString release = scratch() + QStringLiteral("/release");
    const QString tool = writeScript(programs() + QStringLiteral("/yavas-thumbnailer"),
                                     "while [ ! -e '" + QFile::encodeName(release) + "' ]; do sleep 0.05; done\ncp '"
                                         + QFile::encodeName(made) + "' \"$2\"\n");
    writeFile(home() + QStringLiteral("/.local/share/thumbnailers/yavas.thumbnailer"),
              "[Thumbnailer Entry]\nExec=" + QFile::encodeName(tool) + " %i %o\nMimeType=application/pdf;\n");
    ThumbnailGenerator generator;
    const int count = QThreadPool::globalInstance()->maxThreadCount() + 2;
    auto done = std::make_shared<std::atomic<int>>(0);
    for (int i = 0; i < count; ++i)
        generator.generate(writeFile(folder() + QStringLiteral("/belge%1.pdf").arg(i), "%PDF-1.4\n"), 64, 1,
                           [done](const QImage &image) {
                               if (!image.isNull())
                                   ++*done;
                           });
    auto ran = std::make_shared<std::atomic<bool>>(false);
    // Queued after them all: it runs while every thumbnailer still waits.
    Dispatch::globalAsync([ran] { *ran = true; });
    EXPECT_TRUE(TestWait::until([&] { return ran->load(); }, 15000));
    writeFile(release, "");
    EXPECT_TRUE(TestWait::until([&] { return done->load() == count; }, 60000)) << done->load();
}
