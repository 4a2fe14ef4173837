#include "app/BrandArtwork.h"

#include "app/LogoGeometry.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

int artworkChannelGap(QRgb a, QRgb b)
{
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                     std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b))});
}

} // namespace

// The theme's SVG is written from the paths the PNGs are painted with: drawn by another renderer
// (librsvg), it shows the same picture, edges aside.
TEST(BrandArtworkTest, TheSvgDrawsWhatThePngsDraw)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile svg(dir.filePath(QStringLiteral("icon.svg")));
    ASSERT_TRUE(svg.open(QIODevice::WriteOnly));
    svg.write(BrandArtwork::svg());
    svg.close();
    for (const int size : {16, 64, 200}) {
        SCOPED_TRACE(size);
        const QString png = dir.filePath(QStringLiteral("icon-%1.png").arg(size));
        QProcess render;
        render.setProcessChannelMode(QProcess::MergedChannels);
        render.start(QStringLiteral("rsvg-convert"),
                     {QStringLiteral("-w"), QString::number(size), QStringLiteral("-h"),
                      QString::number(size), QStringLiteral("-o"), png, svg.fileName()});
        ASSERT_TRUE(render.waitForFinished(30000)) << "rsvg-convert did not run";
        ASSERT_EQ(render.exitCode(), 0) << render.readAll().toStdString();
        const QImage fromSvg = QImage(png).convertToFormat(QImage::Format_ARGB32);
        const QImage drawn = BrandArtwork::image(size);
        ASSERT_EQ(fromSvg.size(), QSize(size, size));
        ASSERT_EQ(drawn.size(), QSize(size, size));
        int differing = 0;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                differing += artworkChannelGap(fromSvg.pixel(x, y), drawn.pixel(x, y)) > 40;
        // Only antialiased edge pixels may differ between the two renderers.
        EXPECT_LE(differing, size * size / 50) << differing << " pixels differ";
    }
}

TEST(BrandArtworkTest, TheIconHasThePlateTheSquaresAndTheLeafOnAClearGround)
{
    const QImage icon = BrandArtwork::image(128); // two pixels per grid unit
    EXPECT_EQ(qAlpha(icon.pixel(0, 0)), 0) << "the corner outside the plate is clear";
    EXPECT_EQ(icon.pixelColor(16, 64), LogoGeometry::plateColor());
    EXPECT_EQ(icon.pixelColor(42, 42), LogoGeometry::squareColor());
    EXPECT_EQ(icon.pixelColor(84, 84), LogoGeometry::squareColor());
    EXPECT_EQ(icon.pixelColor(90, 38), LogoGeometry::leafColor());
    EXPECT_EQ(icon.pixelColor(70, 28), LogoGeometry::plateColor()) << "the cell's corner beside the leaf";
}
