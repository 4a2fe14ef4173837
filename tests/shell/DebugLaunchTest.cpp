#include "../support/ScopedLaunchArgs.h"
#include "../ui/UiFixture.h"
#include "shell/MainWindow.h"
#include "snapping/WindowFit.h"

#include <QApplication>
#include <QScreen>
#include <gtest/gtest.h>

namespace {

class DebugLaunchTest : public UiTest
{
};

TEST(DefaultWindowSize, FollowsTheVisibleFrame)
{
    const struct
    {
        std::optional<QSizeF> visible;
        QSize expected;
    } cases[] = {
        {QSizeF(1440, 875), QSize(1100, 720)},  {QSizeF(1280, 775), QSize(1100, 697)},
        {QSizeF(800, 600), QSize(860, 560)},    {std::nullopt, QSize(990, 648)},
        {QSizeF(2560, 1415), QSize(1100, 720)},
    };
    for (const auto &c : cases)
        EXPECT_EQ(MainWindow::defaultSize(c.visible), c.expected)
            << (c.visible ? c.visible->width() : -1) << "x" << (c.visible ? c.visible->height() : -1);
}

TEST(DebugLaunchSize, ParsesTwoWholeNumbersAfterTheFlag)
{
    const auto args = [](std::initializer_list<const char *> list) {
        QStringList out{QStringLiteral("Tessaran")};
        for (const char *a : list)
            out << QString::fromUtf8(a);
        return out;
    };
    EXPECT_EQ(DebugLaunch::requestedSize(args({"--size", "900", "500"})), QSizeF(900, 500));
    EXPECT_EQ(DebugLaunch::requestedSize(args({"--size", "900.5", "1e3"})), QSizeF(900.5, 1000));
    EXPECT_EQ(DebugLaunch::requestedSize(args({"--select", "files", "--size", "1000", "700"})),
              QSizeF(1000, 700));
    // The first "--size" counts even when a later one is well formed.
    EXPECT_EQ(DebugLaunch::requestedSize(args({"--size", "x", "1", "--size", "900", "600"})), std::nullopt);
    EXPECT_EQ(DebugLaunch::requestedSize(args({"--size", "900"})), std::nullopt);
    EXPECT_EQ(DebugLaunch::requestedSize(args({"--size", "900", "wide"})), std::nullopt);
    EXPECT_EQ(DebugLaunch::requestedSize(args({"--size", " 900", "500"})), std::nullopt);
    EXPECT_EQ(DebugLaunch::requestedSize(args({"--size", "900px", "500"})), std::nullopt);
    EXPECT_EQ(DebugLaunch::requestedSize(args({"--size", "", "500"})), std::nullopt);
    EXPECT_EQ(DebugLaunch::requestedSize(args({"--size", "nan", "500"})), std::nullopt);
    EXPECT_EQ(DebugLaunch::requestedSize(args({"--sizes", "900", "500"})), std::nullopt);
    EXPECT_EQ(DebugLaunch::requestedSize(args({})), std::nullopt);
}

TEST(DebugLaunchSize, RaisedToTheMinimumKeepingTheTopEdge)
{
    const QRectF frame(100, 50, 1000, 700);
    EXPECT_EQ(DebugLaunch::sizedFrame(frame, QSizeF(900, 500), QSizeF(860, 560)), QRectF(100, 50, 900, 560));
    EXPECT_EQ(DebugLaunch::sizedFrame(frame, QSizeF(1300, 900), QSizeF(860, 560)),
              QRectF(100, 50, 1300, 900));
}

TEST_F(DebugLaunchTest, SizeFlagResizesTheMainWindow)
{
    const ScopedLaunchArgs launch(
        {QStringLiteral("Tessaran"), QStringLiteral("--size"), QStringLiteral("900"), QStringLiteral("500")});
    MainWindow window(&makeState());
    window.setGeometry(40, 30, 1000, 700);
    window.show();
    // The fit is queued first and runs first; the resize then keeps the top-left it left.
    const QRectF fitted = WindowFit::fit(
        QRectF(40, 30, 1000, 700), QGuiApplication::primaryScreen()->availableGeometry(), QSizeF(860, 560));
    scheduler.runPending();
    EXPECT_EQ(window.geometry().size(), QSize(900, 560));
    EXPECT_EQ(window.geometry().top(), fitted.toRect().top());
    EXPECT_EQ(window.geometry().left(), fitted.toRect().left());
}

TEST_F(DebugLaunchTest, FitKeepsTheWindowOnItsScreen)
{
    const QRect visible = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget window;
    window.setObjectName(QStringLiteral("main-fit"));
    window.setMinimumSize(200, 150);

    // Inside the visible frame: left alone.
    const QRect inside(visible.x() + 10, visible.y() + 10, 300, 200);
    window.setGeometry(inside);
    DebugLaunch::fitMainWindow();
    EXPECT_EQ(window.geometry(), inside);

    // Larger than the visible frame: 90 % of it, centred.
    window.setGeometry(visible.x(), visible.y(), visible.width() + 400, visible.height() + 300);
    DebugLaunch::fitMainWindow();
    const QRect fitted = window.geometry();
    EXPECT_EQ(fitted.width(), int(std::floor(0.9 * visible.width())));
    EXPECT_EQ(fitted.height(), int(std::floor(0.9 * visible.height())));
    EXPECT_NEAR(fitted.center().x(), visible.center().x(), 1);
    EXPECT_NEAR(fitted.center().y(), visible.center().y(), 1);
}

TEST_F(DebugLaunchTest, AppearanceFlag)
{
    ScopedLaunchArgs launch(
        {QStringLiteral("Tessaran"), QStringLiteral("--appearance"), QStringLiteral("dark")});
    DebugLaunch::applyAppearance();
    EXPECT_TRUE(Appearance::isDark());
    EXPECT_LT(QApplication::palette().color(QPalette::Window).lightness(), 80);

    launch.set({QStringLiteral("Tessaran"), QStringLiteral("--appearance"), QStringLiteral("Dark")});
    DebugLaunch::applyAppearance();
    EXPECT_FALSE(Appearance::isDark());

    // Without a value the appearance is left as it is.
    Appearance::apply(Appearance::Mode::dark);
    launch.set({QStringLiteral("Tessaran"), QStringLiteral("--appearance")});
    DebugLaunch::applyAppearance();
    EXPECT_TRUE(Appearance::isDark());
    Appearance::apply(Appearance::Mode::light);
}

TEST_F(DebugLaunchTest, FlagsAreReadOnce)
{
    ScopedLaunchArgs launch({QStringLiteral("Tessaran"), QStringLiteral("--assume-visible")});
    EXPECT_TRUE(DebugLaunch::assumeVisible());
    EXPECT_FALSE(DebugLaunch::previewContent());
    launch.set({QStringLiteral("Tessaran"), QStringLiteral("--preview-content")});
    EXPECT_TRUE(DebugLaunch::assumeVisible());
    EXPECT_FALSE(DebugLaunch::previewContent());
}

} // namespace
