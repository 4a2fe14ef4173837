// The X11 rig itself: a private display with a window manager, our test client, and the judges.
#include "XSession.h"

#include <QProcess>

namespace {

const XSession::WmctrlWindow *findWindow(const QList<XSession::WmctrlWindow> &list, quint32 id)
{
    for (const XSession::WmctrlWindow &w : list) {
        if (w.id == id)
            return &w;
    }
    return nullptr;
}

class XSessionTest : public ::testing::TestWithParam<XSession::WindowManager>
{
protected:
    void SetUp() override { TESSARAN_REQUIRE_X11_UNDER(GetParam()); }
};
TESSARAN_UNDER_EVERY_WINDOW_MANAGER(XSessionTest);

TEST_P(XSessionTest, TheWindowManagerAsked)
{
    EXPECT_EQ(XSession::windowManager(), GetParam());
    const QByteArray names = XSession::run(QStringLiteral("wmctrl"), {QStringLiteral("-m")});
    EXPECT_TRUE(names.toLower().contains(XSession::windowManagerName(GetParam()).toLatin1())) << names.toStdString();
}

TEST_P(XSessionTest, ClientWindowsAreManagedWithTheirTitlesAndOwners)
{
    EXPECT_FALSE(XSession::display().isEmpty());
    XSession::Client withPid({.windowClass = QStringLiteral("Birinci"),
                              .titles = {QStringLiteral("Belge 1"), QStringLiteral("Çizim — ğüşiöç")}});
    XSession::Client withoutPid({.windowClass = QStringLiteral("Ikinci"), .titles = {QStringLiteral("Sahipsiz")},
                                 .setPid = false});
    ASSERT_TRUE(withPid.waitReady());
    ASSERT_TRUE(withoutPid.waitReady());
    ASSERT_EQ(withPid.windows().size(), 2);

    QList<XSession::WmctrlWindow> list;
    ASSERT_TRUE(XSession::waitUntil([&] {
        list = XSession::wmctrlWindows();
        return findWindow(list, withPid.windows()[1]) && findWindow(list, withoutPid.windows()[0]);
    }));
    const auto *second = findWindow(list, withPid.windows()[1]);
    EXPECT_EQ(second->pid, withPid.pid());
    EXPECT_EQ(second->title, QStringLiteral("Çizim — ğüşiöç"));
    EXPECT_EQ(findWindow(list, withoutPid.windows()[0])->pid, 0);
}

TEST_P(XSessionTest, WindowManagerBindsNoKeysAndClientsAnswerCommands)
{
    XSession::Client client({.titles = {QStringLiteral("Kapanmamalı")}});
    ASSERT_TRUE(client.waitReady());
    const quint32 window = client.windows()[0];
    ASSERT_TRUE(XSession::waitUntil([&] { return XSession::activeWindow() == window; }));
    // A window manager's usual close key would end the window; ours binds none.
    int status = -1;
    XSession::run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("alt+F4")}, &status);
    EXPECT_EQ(status, 0);
    const quint32 opened = client.send(QStringLiteral("open Yeni"));
    ASSERT_NE(opened, 0u);
    EXPECT_TRUE(findWindow(XSession::wmctrlWindows(), window));
    client.send(QStringLiteral("close %1").arg(opened, 0, 16));
    EXPECT_TRUE(client.waitClosed(opened));
    EXPECT_TRUE(XSession::waitUntil([&] { return !findWindow(XSession::wmctrlWindows(), opened); }));
}

} // namespace
