#include "platform/views/FilePreviewView.h"

#include "TempHome.h"

#include <QImage>
#include <QLabel>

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
