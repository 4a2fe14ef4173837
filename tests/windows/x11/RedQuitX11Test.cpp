// Quit-on-close and snapping on a real X11 desktop.
#include "TempHome.h"
#include "XSession.h"

#include "platform/Defaults.h"
#include "platform/sim/SimEventTaps.h"
#include "platform/x11/X11Desktop.h"
#include "windows/RedQuitService.h"
#include "windows/SnapService.h"

#include <memory>

class WindowsX11Test : public TempHomeTest
{
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        TESSARAN_REQUIRE_X11();
        QString why;
        desktop = X11Desktop::open(&why);
        ASSERT_TRUE(desktop) << why.toStdString();
        defaults = std::make_unique<Defaults>(QStringLiteral("test.windows.x11"));
    }

    bool listed(quint32 id)
    {
        return XSession::waitUntil([&] { return desktop->windowInfo(id).has_value(); });
    }

    std::unique_ptr<X11Desktop> desktop;
    SimEventTaps taps;
    std::unique_ptr<Defaults> defaults;
};

TEST_F(WindowsX11Test, ClosingTheLastWindowEndsTheApplicationAndNotBefore)
{
    XSession::Client twoWindows({.windowClass = QStringLiteral("Cift"), .titles = {QStringLiteral("A"), QStringLiteral("B")}});
    XSession::Client other({.windowClass = QStringLiteral("Tek"), .titles = {QStringLiteral("C")}});
    ASSERT_TRUE(twoWindows.waitReady());
    ASSERT_TRUE(other.waitReady());
    for (quint32 id : twoWindows.windows() + other.windows())
        ASSERT_TRUE(listed(id));

    RedQuitService::Environment env;
    env.desktop = desktop.get();
    env.events = &taps;
    env.defaults = defaults.get();
    env.isTrusted = [] { return true; };
    env.dryRun = false;
    RedQuitService service(env);
    service.setEnabled(true);
    ASSERT_TRUE(service.running());

    // The user closes one of two windows (as the window manager's close button does).
    XSession::run(QStringLiteral("wmctrl"), {QStringLiteral("-i"), QStringLiteral("-c"), QString::number(twoWindows.windows()[0])});
    ASSERT_TRUE(twoWindows.waitClosed(twoWindows.windows()[0]));
    // Well past the half second of the check: a window is left, so it keeps running.
    XSession::waitUntil([] { return false; }, 1500);
    EXPECT_TRUE(twoWindows.running());

    XSession::run(QStringLiteral("wmctrl"), {QStringLiteral("-i"), QStringLiteral("-c"), QString::number(twoWindows.windows()[1])});
    EXPECT_TRUE(twoWindows.waitFinished());
    EXPECT_TRUE(XSession::waitUntil([&] { return service.lastAction().has_value(); }));
    EXPECT_EQ(service.lastAction().value_or(QString()), QStringLiteral("Cift son penceresi kapanınca çıkarıldı"));
    EXPECT_TRUE(other.running());
}

TEST_F(WindowsX11Test, SnapActionsPlaceTheFrontmostWindowsOuterFrame)
{
    XSession::Client client({.titles = {QStringLiteral("Yaslanan")},
                             .extra = {QStringLiteral("--geometry"), QStringLiteral("500x400+200+150")}});
    ASSERT_TRUE(client.waitReady());
    const quint32 id = client.windows()[0];
    ASSERT_TRUE(listed(id));
    ASSERT_TRUE(XSession::waitUntil([&] { return desktop->frontmostApplicationPid() == qint32(client.pid()); }));
    const QRect before = XSession::judgedFrame(id);

    SnapService::Environment env;
    env.desktop = desktop.get();
    env.events = &taps;
    env.defaults = defaults.get();
    env.isTrusted = [] { return true; };
    env.prompt = [] {};
    SnapService snap(env);
    snap.setRunning(true);

    // The screen is 1920 × 1200 with no dock: the left half, then two thirds, then a third.
    snap.perform(SnapAction::leftHalf);
    EXPECT_EQ(XSession::judgedFrame(id), QRect(0, 0, 960, 1200));
    snap.perform(SnapAction::leftHalf);
    EXPECT_EQ(XSession::judgedFrame(id), QRect(0, 0, 1280, 1200));
    snap.perform(SnapAction::leftHalf);
    EXPECT_EQ(XSession::judgedFrame(id), QRect(0, 0, 640, 1200));
    snap.perform(SnapAction::bottomRight);
    EXPECT_EQ(XSession::judgedFrame(id), QRect(960, 600, 960, 600));
    snap.perform(SnapAction::restore);
    EXPECT_EQ(XSession::judgedFrame(id), before);
    EXPECT_FALSE(snap.lastMessage().has_value());
}
