#include "ui/VisibilityReader.h"

#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

TEST(VisibilityReader, ReportsShowHideAndApplicationHidden)
{
    // What the callback writes outlives the windows, which report once more as they close.
    QList<bool> visible;
    QWidget window;
    auto *probe = new QWidget(&window);
    new VisibilityReader(probe, [&](bool v, bool) { visible << v; });
    EXPECT_EQ(visible, QList<bool>{false}); // once, as soon as it is in a window
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_TRUE(visible.last());

    VisibilityReader::setApplicationHidden(true);
    EXPECT_FALSE(visible.last());
    VisibilityReader::setApplicationHidden(false);
    EXPECT_TRUE(visible.last());

    window.hide();
    EXPECT_FALSE(visible.last());
}

TEST(VisibilityReader, FollowsTheWidgetIntoAnotherWindow)
{
    QWidget *reported = nullptr;
    VisibilityReader *reader = nullptr;
    QWidget first;
    QWidget second;
    auto *probe = new QWidget(&first);
    reader = new VisibilityReader(
        probe, [&](bool, bool) { reported = reader ? reader->observedWindow() : nullptr; });
    EXPECT_EQ(reader->observedWindow(), &first);
    probe->setParent(&second);
    EXPECT_EQ(reader->observedWindow(), &second);
    second.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&second));
    EXPECT_EQ(reported, &second);
    // The old window is no longer observed: its showing changes nothing we read.
    first.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&first));
    EXPECT_EQ(reader->observedWindow(), &second);
    EXPECT_NE(reported, &first);
}

} // namespace
