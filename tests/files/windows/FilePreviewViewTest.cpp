#include "platform/views/FilePreviewView.h"

#include "PipeReaderWatch.h"
#include "TempHome.h"
#include "TestWait.h"
#include "platform/ThumbnailGenerator.h"

#include <QFile>
#include <QImage>
#include <QLabel>
#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

TEST_F(TempHomeTest, FilePreviewShowsImagesTextAndOthers)
{
    const QString png = scratch() + QStringLiteral("/resim.png");
    QImage image(800, 400, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(png));
    // A long text whose limit falls inside a two-byte letter.
    QByteArray longText(FilePreviewView::textLimit - 1, 'a');
    longText += "ğğğ";
    const QString text = writeFile(scratch() + QStringLiteral("/uzun.txt"), longText);
    const QString binary = writeFile(scratch() + QStringLiteral("/veri.bin"), QByteArray("ab\0cd", 5));

    FilePreviewView view;
    view.resize(300, 300);
    view.show();
    view.setPreviewItem(png);
    EXPECT_EQ(view.kind(), FilePreviewView::Kind::image);
    view.setPreviewItem(png);
    EXPECT_EQ(view.loadCount(), 1); // the same file is not loaded again
    // A picture wider than the pane is scaled to leave a margin at both sides, not to the edge.
    auto *picture = view.findChild<QLabel *>(QStringLiteral("files.quickPreviewImage"));
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->pixmap().width(), 300 - 2 * FilePreviewView::imageInset);
    EXPECT_EQ(picture->pixmap().height(), (300 - 2 * FilePreviewView::imageInset) / 2);

    view.setPreviewItem(text);
    EXPECT_EQ(view.kind(), FilePreviewView::Kind::text);
    EXPECT_EQ(view.text().size(), FilePreviewView::textLimit - 1);

    view.setPreviewItem(binary);
    EXPECT_EQ(view.kind(), FilePreviewView::Kind::other);

    view.close();
    EXPECT_EQ(view.kind(), FilePreviewView::Kind::none);
    EXPECT_FALSE(view.previewItem().has_value());
}

TEST_F(TempHomeTest, FilePreviewNeverWaitsOnANamedPipe)
{
    const QString pipe = scratch() + QStringLiteral("/boru");
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0644), 0);
    // Opening a pipe for writing without waiting succeeds only while someone has it open for
    // reading: a preview stuck in opening it is found, and set free, that way.
    PipeReaderWatch watch(pipe);
    FilePreviewView view;
    view.setPreviewItem(pipe);
    EXPECT_FALSE(watch.readerFound());
    EXPECT_EQ(view.kind(), FilePreviewView::Kind::other);
}

namespace {

// Draws every file as a blue square, at once.
class SquareThumbnails final : public ThumbnailGenerator
{
public:
    QStringList asked;
    std::shared_ptr<Request> generate(const QString &path, double edge, double, Completion completion) override
    {
        asked.append(path);
        QImage square(static_cast<int>(edge), static_cast<int>(edge), QImage::Format_RGB32);
        square.fill(Qt::blue);
        completion(square);
        return nullptr;
    }
};

} // namespace

TEST_F(TempHomeTest, FilePreviewShowsTheDesktopsThumbnailOfOtherFiles)
{
    const QString pdf = writeFile(scratch() + QStringLiteral("/belge.pdf"), QByteArray("%PDF-1.4\n\0\x01", 12));
    SquareThumbnails squares;
    ThumbnailGenerator::setShared(&squares);
    FilePreviewView view;
    view.setPreviewItem(pdf);
    EXPECT_EQ(view.kind(), FilePreviewView::Kind::other);
    auto *face = view.findChild<QLabel *>(QStringLiteral("files.quickPreviewIcon"));
    ASSERT_TRUE(face);
    EXPECT_TRUE(TestWait::until([&] { return face->pixmap().width() == int(FilePreviewView::thumbnailEdge); }, 5000));
    EXPECT_EQ(squares.asked, QStringList{pdf});
    ThumbnailGenerator::setShared(nullptr);
}

// The preview follows the file's type by its content and name, not whether its bytes happen to
// read as text: an all-ASCII PDF is a document shown by its face, a script or a launcher is text.
TEST_F(TempHomeTest, FilePreviewFollowsTheFilesType)
{
    struct Case
    {
        const char *name;
        QByteArray bytes;
        FilePreviewView::Kind kind;
    };
    const Case cases[] = {
        {"belge.pdf", "%PDF-1.4\n1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\ntrailer\n<< /Root 1 0 R >>\n%%EOF\n",
         FilePreviewView::Kind::other},
        {"adsız", "%PDF-1.4\n1 0 obj\n<< >>\nendobj\n%%EOF\n", FilePreviewView::Kind::other},
        {"notlar.txt", "merhaba dünya\n", FilePreviewView::Kind::text},
        {"betik", "#!/bin/sh\necho merhaba\n", FilePreviewView::Kind::text},
        {"Makefile", "all:\n\ttrue\n", FilePreviewView::Kind::text},
        {"başlat.desktop", "[Desktop Entry]\nType=Application\nName=A\nExec=true\n", FilePreviewView::Kind::text},
    };
    FilePreviewView view;
    view.resize(300, 300);
    view.show();
    for (const Case &c : cases) {
        const QString path = writeFile(scratch() + QLatin1Char('/') + QString::fromUtf8(c.name), c.bytes);
        view.setPreviewItem(path, QStringLiteral("1 KB · 1.01.2026 10:00"));
        EXPECT_EQ(view.kind(), c.kind) << c.name;
        // Every kind stands over its name and detail line, text as pictures and documents do.
        EXPECT_EQ(view.captionName(), QString::fromUtf8(c.name)) << c.name;
        EXPECT_EQ(view.captionDetail(), QStringLiteral("1 KB · 1.01.2026 10:00")) << c.name;
    }
}

// A picture is shown with its name and its detail line, as every other non-text file is.
TEST_F(TempHomeTest, FilePreviewNamesAPicture)
{
    const QString png = scratch() + QStringLiteral("/resim.png");
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(Qt::green);
    ASSERT_TRUE(image.save(png));
    FilePreviewView view;
    view.resize(300, 300);
    view.show();
    view.setPreviewItem(png, QStringLiteral("1 KB · 1.01.2026 10:00"));
    ASSERT_EQ(view.kind(), FilePreviewView::Kind::image);
    EXPECT_EQ(view.captionName(), QStringLiteral("resim.png"));
    EXPECT_EQ(view.captionDetail(), QStringLiteral("1 KB · 1.01.2026 10:00"));
    view.setPreviewItem(std::nullopt);
    EXPECT_EQ(view.captionName(), QString());
}
