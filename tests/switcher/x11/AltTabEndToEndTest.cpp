// The switcher in the running application, driven by XTEST (xdotool) and judged by xdotool.
#include "X11App.h"
#include "XSession.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

bool xdotool(const QStringList &arguments)
{
    int status = -1;
    XSession::run(QStringLiteral("xdotool"), arguments, &status);
    return status == 0;
}

// The application's visible windows other than `except`, as xdotool finds them.
QList<quint32> otherVisibleWindows(qint64 pid, quint32 except)
{
    QList<quint32> ids;
    const QByteArray out = XSession::run(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                                    QStringLiteral("--pid"), QString::number(pid)});
    for (const QByteArray &line : out.split('\n')) {
        bool ok = false;
        const quint32 id = line.trimmed().toUInt(&ok);
        if (ok && id != except)
            ids.append(id);
    }
    return ids;
}

} // namespace

// ⌥Tab at once after the start, with a hundred windows on the desktop: the panel comes up and
// the release goes back to the window that was in front before the program's own.
TEST(AltTabEndToEndTest, FirstSwitchRightAfterTheStartWithAHundredWindows)
{
    TESSARAN_REQUIRE_X11();
    if (!X11App::exists())
        GTEST_SKIP() << "no application binary at " << X11App::program().toStdString();
    // Fifty applications of two windows each, as a full desktop has them.
    std::vector<std::unique_ptr<XSession::Client>> clients;
    for (int i = 1; i <= 50; ++i)
        clients.push_back(std::make_unique<XSession::Client>(XSession::Client::Options{
            .windowClass = QStringLiteral("Uygulama%1").arg(i),
            .titles = {QStringLiteral("Belge %1a").arg(i), QStringLiteral("Belge %1b").arg(i)}}));
    for (auto &client : clients)
        ASSERT_TRUE(client->waitReady());
    const quint32 before = clients[20]->windows().value(1);
    xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(before)});
    ASSERT_TRUE(XSession::waitUntil([&] { return XSession::activeWindow() == before; }));

    X11App app({QStringLiteral("alttab")});
    ASSERT_TRUE(app.start());
    // ⌥Tab held the moment the main window is mapped: one xdotool waits for it and presses.
    ASSERT_TRUE(xdotool({QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--onlyvisible"),
                         QStringLiteral("--pid"), QString::number(app.pid()), QStringLiteral("--name"),
                         QStringLiteral("^Tessaran$"), QStringLiteral("keydown"), QStringLiteral("alt"),
                         QStringLiteral("key"), QStringLiteral("Tab")}))
        << app.log().toStdString();
    const quint32 main = app.waitMainWindow();
    ASSERT_NE(main, 0u) << app.log().toStdString();
    const bool panel = XSession::waitUntil([&] { return !otherVisibleWindows(app.pid(), main).isEmpty(); });
    xdotool({QStringLiteral("keyup"), QStringLiteral("alt")});
    EXPECT_TRUE(panel) << app.log().toStdString();
    EXPECT_TRUE(XSession::waitUntil([&] { return XSession::activeWindow() == before; }))
        << "active 0x" << std::hex << XSession::activeWindow() << ", main 0x" << main << ", before 0x" << before;
}
