#include "snapping/views/SnapPreviewWindow.h"

#include "../../support/TempHome.h"
#include "platform/sim/SimDesktop.h"
#include "snapping/SnapPreview.h"

#include <QApplication>
#include <QImage>
#include <QTest>
#include <gtest/gtest.h>

namespace {

TEST(SnapPreviewWindowTest, AFloatingWindowThatNeverTakesFocusOrClicks)
{
    SimDesktop sim;
    sim.addScreen(QRectF(0, 0, 1440, 900), QRectF(0, 0, 1440, 875));
    SnapPreviewWindow window(sim);
    const Qt::WindowFlags flags = window.windowFlags();
    EXPECT_TRUE(flags & Qt::FramelessWindowHint);
    EXPECT_TRUE(flags & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(flags & Qt::WindowDoesNotAcceptFocus);
    EXPECT_TRUE(flags & Qt::WindowTransparentForInput);
    EXPECT_TRUE(window.testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_TRUE(window.testAttribute(Qt::WA_TransparentForMouseEvents));
    // Screen frames count from the bottom of the first screen, widgets from its top.
    EXPECT_EQ(window.toWidgetGeometry(QRectF(6, 6, 708, 863)), QRect(6, 31, 708, 863));

    window.animateIn(QRectF(34, 40, 644, 794), QRectF(6, 6, 708, 863), 0.01);
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.frame(), QRectF(6, 6, 708, 863));
    QTRY_COMPARE_WITH_TIMEOUT(window.geometry(), QRect(6, 31, 708, 863), 2000);
    window.fadeOut(0.01);
    QTRY_VERIFY_WITH_TIMEOUT(!window.isVisible(), 2000);
}

TEST(SnapPreviewWindowTest, TheShapeIsATintedRoundedPaneWithBrightEdges)
{
    SnapPreviewShape shape;
    shape.resize(300, 200);
    QImage image(shape.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    shape.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    if (const QByteArray dir = qgetenv("TESSARAN_SCREENSHOTS"); !dir.isEmpty())
        image.save(QString::fromLocal8Bit(dir) + QStringLiteral("/snap-preview.png"));
    // Rounded corners stay clear; the inside is a faint tint; the edge is the strong accent.
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
    const QColor inside = image.pixelColor(150, 100);
    EXPECT_GT(inside.alpha(), 20);
    EXPECT_LT(inside.alpha(), 200);
    const QColor edge = image.pixelColor(150, 0);
    EXPECT_GT(edge.alpha(), inside.alpha());
    EXPECT_GT(edge.blue(), edge.red());
}

TEST(SnapPreviewWindowTest, TheInstalledWindowServesEveryPreview)
{
    SimDesktop sim;
    SnapPreviewWindow::install(sim, nullptr);
    SnapPreview preview;
    preview.show(QRectF(0, 0, 720, 875));
    auto *window = dynamic_cast<SnapPreviewWindow *>(preview.surface());
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->frame(), QRectF(6, 6, 708, 863));
    SnapPreview::setSharedSurfaceFactory({});
    SnapPreview::setSharedReduceMotion({});
}

} // namespace
