#include "FilesWindowsFixture.h"
#include "files/windows/BrowserViewController.h"

#include <QScreen>
#include <QSignalSpy>
#include <QTabBar>

namespace {

QPoint filesTestTopLeft(FilesWindowController *controller)
{
    return controller->window()->frame().topLeft();
}

} // namespace

TEST_F(FilesWindowsTest, OpensCascadesAndTabs)
{
    QSignalSpy changes(&windows, &FilesWindows::didChange);
    const QString docs = mkdir(QStringLiteral("Documents"));

    // No folder: the start folder, the home folder while nothing is stored.
    FilesWindowController *first = windows.open(std::nullopt);
    EXPECT_EQ(first->current(), home());
    EXPECT_EQ(AppActivation::current(), AppActivation::Policy::regular);
    EXPECT_TRUE(first->window()->isOnScreen());
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_LE((first->window()->frame().center() - available.center()).manhattanLength(), 4);

    FilesWindowController *second = openAt(docs);
    EXPECT_EQ(filesTestTopLeft(second), filesTestTopLeft(first) + QPoint(22, 22));
    second->window()->setFrameTopLeftPoint(QPoint(300, 200));
    FilesWindowController *third = openAt(docs);
    EXPECT_EQ(filesTestTopLeft(third), QPoint(322, 222));

    // A tab joins its partner's group in place, with its own history.
    second->navigate(home());
    FilesWindowController *tab = windows.open(docs, {}, second);
    EXPECT_EQ(tab->window()->host(), second->window()->host());
    EXPECT_EQ(second->window()->tabbedWindows().size(), 2);
    EXPECT_EQ(filesTestTopLeft(tab), QPoint(300, 200));
    EXPECT_TRUE(tab->backList().isEmpty());
    EXPECT_EQ(second->backList(), QStringList{docs});
    EXPECT_TRUE(second->window()->host()->tabBar()->parentWidget()->isVisibleTo(second->window()->host()));

    EXPECT_EQ(windows.count(), 4);
    EXPECT_EQ(changes.count(), 4);

    // Closing one tab leaves its partner's window open.
    tab->window()->performClose();
    flush();
    EXPECT_EQ(windows.count(), 3);
    EXPECT_EQ(changes.count(), 5);
    EXPECT_TRUE(second->window()->isOnScreen());
    EXPECT_EQ(AppActivation::current(), AppActivation::Policy::regular);

    // closeAll: one notice per window, the policy only when the list is empty.
    windows.closeAll();
    flush();
    EXPECT_EQ(windows.count(), 0);
    EXPECT_FALSE(windows.hasWindows());
    EXPECT_EQ(changes.count(), 8);
    EXPECT_EQ(AppActivation::current(), AppActivation::Policy::accessory);

    windows.closeAll();
    EXPECT_EQ(changes.count(), 8);
}

TEST_F(FilesWindowsTest, PolicyFollowsTheMainWindow)
{
    QWidget main;
    main.setObjectName(QStringLiteral("main"));
    main.show();
    openAt(home())->window()->performClose();
    flush();
    EXPECT_EQ(AppActivation::current(), AppActivation::Policy::regular);

    main.hide();
    openAt(home())->window()->performClose();
    flush();
    EXPECT_EQ(AppActivation::current(), AppActivation::Policy::accessory);
}

TEST_F(FilesWindowsTest, TabPartnerGoneOpensSeparately)
{
    FilesWindowController *first = openAt(home());
    FilesWindowController *second = openAt(home());
    QPointer<FilesWindowController> gone(first);
    first->window()->performClose();
    flush();
    ASSERT_TRUE(gone.isNull());
    FilesWindowController *third = windows.open(home(), {}, first);
    EXPECT_NE(third->window()->host(), second->window()->host());
    EXPECT_EQ(filesTestTopLeft(third), filesTestTopLeft(second) + QPoint(22, 22));
}

TEST_F(FilesWindowsTest, VolumeTrackingWhileWindowsAreOpen)
{
    QList<bool> calls;
    windows.setVolumeTracking([&calls](bool on) { calls.append(on); });
    openAt(home());
    openAt(home());
    windows.closeAll();
    flush();
    windows.setVolumeTracking([](bool) {});
    EXPECT_EQ(calls, (QList<bool>{true, true, false}));
}
