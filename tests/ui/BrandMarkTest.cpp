#include "app/LogoGeometry.h"
#include "app/MenuBarIcon.h"
#include "ui/AppIconView.h"
#include "ui/TessaranIcon.h"
#include "ui/TessaranMark.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

QImage brandRender(QWidget &w)
{
    QImage img(w.size(), QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    w.render(&img, {}, {}, QWidget::DrawChildren);
    return img;
}

bool brandNear(QColor a, QColor b)
{
    return std::abs(a.red() - b.red()) < 4 && std::abs(a.green() - b.green()) < 4 &&
           std::abs(a.blue() - b.blue()) < 4;
}

} // namespace

TEST(BrandMarks, GeometryMapsToItsGrid)
{
    const auto identity = [](QPointF p) { return p; };
    const QRectF squares = LogoGeometry::squaresPath(1.0, identity).boundingRect();
    EXPECT_EQ(squares, QRectF(13, 13, 38, 38));
    const QRectF leaf = LogoGeometry::leafPath(identity).boundingRect();
    EXPECT_NEAR(leaf.left(), 34, 0.01);
    EXPECT_NEAR(leaf.top(), 13, 0.01);
    EXPECT_NEAR(leaf.right(), 51, 0.01);
    EXPECT_NEAR(leaf.bottom(), 30, 0.01);

    // The mark view of size 38 puts the top-left square at the origin and the leaf's start at (21, 17).
    const qreal scale = 1.0;
    const auto markMap = [scale](QPointF g) { return (g - LogoGeometry::markRect.topLeft()) * scale; };
    const QPainterPath sq = LogoGeometry::squaresPath(scale, markMap);
    EXPECT_EQ(sq.boundingRect().topLeft(), QPointF(0, 0));
    EXPECT_EQ(LogoGeometry::leafPath(markMap).elementAt(0), QPointF(21, 17));
}

TEST(BrandMarks, AppIconDrawsPlateSquaresAndLeaf)
{
    AppIconView icon(64);
    const QImage img = brandRender(icon);
    // Outside the plate (2..62) stays clear, inside it is the plate colour.
    EXPECT_EQ(qAlpha(img.pixel(1, 32)), 0);
    EXPECT_TRUE(brandNear(img.pixelColor(8, 32), LogoGeometry::plateColor()));
    EXPECT_TRUE(brandNear(img.pixelColor(21, 21), LogoGeometry::squareColor()));
    EXPECT_TRUE(brandNear(img.pixelColor(42, 42), LogoGeometry::squareColor()));
    EXPECT_TRUE(brandNear(img.pixelColor(45, 19), LogoGeometry::leafColor()));
    // Top-right corner of the cell is outside the leaf: plate shows through.
    EXPECT_TRUE(brandNear(img.pixelColor(35, 14), LogoGeometry::plateColor()));
    // The plate's rounded corner (radius 14) leaves its corner pixel clear.
    EXPECT_EQ(qAlpha(img.pixel(3, 3)), 0);
}

TEST(BrandMarks, MarkFillsItsViewWithoutPlate)
{
    TessaranMark mark(38);
    const QImage img = brandRender(mark);
    EXPECT_TRUE(brandNear(img.pixelColor(1, 1), LogoGeometry::squareColor()));
    EXPECT_TRUE(brandNear(img.pixelColor(36, 36), LogoGeometry::squareColor()));
    EXPECT_EQ(qAlpha(img.pixel(19, 19)), 0); // the gap between cells
}

TEST(BrandMarks, MenuBarIconIsAnEighteenPointTemplate)
{
    const QImage one = MenuBarIcon::image(1.0);
    EXPECT_EQ(one.size(), QSize(18, 18));
    const QImage two = MenuBarIcon::image(2.0);
    EXPECT_EQ(two.size(), QSize(36, 36));
    EXPECT_EQ(two.deviceIndependentSize(), QSizeF(18, 18));
    // Black ink only: the tray may tint it.
    EXPECT_EQ(one.pixelColor(5, 5), QColor(0, 0, 0));
    EXPECT_EQ(qAlpha(one.pixel(0, 0)), 0);
    EXPECT_TRUE(MenuBarIcon::icon().isMask());
    EXPECT_EQ(one.text(QStringLiteral("Description")), QStringLiteral("Tessaran"));
    // The tray here gets the same drawing in the brand's colours.
    const QImage tray = MenuBarIcon::trayIcon().pixmap(18, 18).toImage();
    EXPECT_TRUE(brandNear(tray.pixelColor(5, 5), LogoGeometry::squareColor()));
}

TEST(BrandMarks, IconArtworkHasItsShadowBelow)
{
    const QImage art = TessaranIcon::render(256);
    EXPECT_EQ(art.size(), QSize(256, 256));
    // Plate spans 824 of 1024 points, centred: its edge sits near 100 of 1024.
    EXPECT_TRUE(brandNear(art.pixelColor(128, 40), LogoGeometry::plateColor()));
    EXPECT_EQ(qAlpha(art.pixel(128, 2)), 0);
    EXPECT_GT(qAlpha(art.pixel(128, 232)), 0); // shadow below the plate
}
