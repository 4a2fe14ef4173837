#include "platform/ThumbnailStore.h"

#include "platform/ThumbnailGenerator.h"

#include "ManualThumbnails.h"
#include "TempHome.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>

#include <fcntl.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

namespace {

class ThumbnailStoreTest : public TempHomeTest
{
protected:
    QString folder() const { return scratch() + QStringLiteral("/list"); }
};

} // namespace

// Thumbnails live in the desktop's shared store: one made here is filed where GLib (and so the
// other file managers and the file dialogs) finds it valid, and one another program filed there
// is shown for a file Qt cannot read, until the file changes.
TEST_F(ThumbnailStoreTest, ThumbnailsAreSharedThroughTheDesktopsStore)
{
    QDir().mkpath(folder());
    const QString photo = folder() + QStringLiteral("/foto [1]; #2 ğ%.png");
    QImage big(400, 200, QImage::Format_RGB32);
    big.fill(Qt::blue);
    ASSERT_TRUE(big.save(photo, "PNG"));
    ThumbnailGenerator generator;
    EXPECT_EQ(generatedThumbnail(generator, photo, 64, 2).size(), QSize(128, 64));
    const QString filed = ThumbnailStore::pathFor(QFile::encodeName(photo), 128);
    EXPECT_EQ(filed, home() + QStringLiteral("/.cache/thumbnails/normal/") + filed.section(u'/', -1));
    ASSERT_TRUE(QFileInfo(filed).isFile());
    EXPECT_EQ(QFileInfo(filed).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
    const QString gio = TestSupport::hostProgram(QStringLiteral("gio"));
    if (!gio.isEmpty()) {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("GIO_USE_VFS"), QStringLiteral("local"));
        process.setProcessEnvironment(environment);
        process.start(gio, {"info", "-a", "thumbnail::path,thumbnail::is-valid", photo});
        ASSERT_TRUE(process.waitForFinished(30000));
        const QString out = QString::fromUtf8(process.readAllStandardOutput());
        EXPECT_TRUE(out.contains(QStringLiteral("thumbnail::path: ") + filed)) << out.toStdString();
        EXPECT_TRUE(out.contains(QStringLiteral("thumbnail::is-valid: TRUE"))) << out.toStdString();
    }

    // Another program's thumbnail of a document Qt cannot read.
    const QString document = writeFile(folder() + QStringLiteral("/rapor.pdf"), "%PDF-1.4 not really");
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(document).constData(), &st), 0);
    QImage theirs(256, 180, QImage::Format_RGB32);
    theirs.fill(Qt::red);
    theirs.setText(QStringLiteral("Thumb::URI"), QString::fromLatin1(ThumbnailStore::fileUri(QFile::encodeName(document))));
    theirs.setText(QStringLiteral("Thumb::MTime"), QString::number(st.st_mtim.tv_sec));
    const QString large = ThumbnailStore::pathFor(QFile::encodeName(document), 256);
    QDir().mkpath(QFileInfo(large).path());
    ASSERT_TRUE(theirs.save(large, "PNG"));
    const QImage shown = generatedThumbnail(generator, document, 64, 2);
    EXPECT_EQ(shown.size(), QSize(128, 90));
    EXPECT_EQ(shown.pixelColor(10, 10), QColor(Qt::red));
    // Changed since: that thumbnail is no longer the file's.
    const struct timespec later[2] = {{st.st_atim.tv_sec, 0}, {st.st_mtim.tv_sec + 10, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(document).constData(), later, 0), 0);
    EXPECT_TRUE(generatedThumbnail(generator, document, 64, 2).isNull());
    // A FIFO under an image's name gives nothing and holds nothing up.
    ASSERT_EQ(::mkfifo(QFile::encodeName(folder() + QStringLiteral("/boru.png")).constData(), 0644), 0);
    EXPECT_TRUE(generatedThumbnail(generator, folder() + QStringLiteral("/boru.png"), 64, 1).isNull());
}
