// The keyboard is never left grabbed when the program holding it for the switcher is killed or
// hangs and is asked to end: another client can grab it at once.
#include "X11TestDisplay.h"

#include "platform/EventTaps.h"
#include "platform/QuitSignals.h"
#include "platform/sim/SimEventTaps.h"
#include "platform/x11/X11Input.h"
#include "platform/x11/X11Session.h"

#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <csignal>
#include <cstdlib>

namespace {

const char *const kHolderDisplay = "TESSARAN_X11_HOLDER_DISPLAY";
const char *const kHolderHangs = "TESSARAN_X11_HOLDER_HANGS";

bool otherClientGrabs(const QByteArray &display)
{
    xcb_connection_t *conn = xcb_connect(display.constData(), nullptr);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(conn)).data->root;
    xcb_grab_keyboard_reply_t *reply = xcb_grab_keyboard_reply(
        conn, xcb_grab_keyboard(conn, 0, root, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC), nullptr);
    const bool ok = reply && reply->status == XCB_GRAB_STATUS_SUCCESS;
    std::free(reply);
    xcb_disconnect(conn);
    return ok;
}

// Not a test of its own: the child the tests below start, holding the keyboard as the switcher
// does while its panel is open.
TEST(X11GrabHolder, HoldsTheKeyboard)
{
    const QByteArray display = qgetenv(kHolderDisplay);
    if (display.isEmpty())
        GTEST_SKIP() << "only as the child of the grab tests";
    X11Input *input = X11Input::open(display.constData());
    ASSERT_TRUE(input);
    SimEventTaps simulated;
    X11Session session(*input, simulated);
    session.setWatchdogSeconds(120); // so that only the signal can free it here
    auto tap = session.createTap(SessionEventStream::sessionEventTap, SessionEventStream::headInsertEventTap,
                                 SessionEventStream::tapOptionGrabKeyboard, 0x1C00,
                                 [](quint32, const SessionEvent &) -> std::optional<SessionEvent> { return std::nullopt; });
    ASSERT_TRUE(tap);
    tap->setScheduled(true);
    const bool hangs = !qgetenv(kHolderHangs).isEmpty();
    if (hangs)
        QuitSignals::install(); // TERM then only asks the (hung) event loop to quit
    std::fputs("held\n", stdout);
    std::fflush(stdout);
    if (hangs)
        QThread::sleep(60); // the main thread hangs
    else
        waitUntil([] { return false; }, 60000);
}

class X11GrabExitTest : public ::testing::TestWithParam<int>
{
};

TEST_P(X11GrabExitTest, KeyboardIsFreeAtOnceAfterTheSignal)
{
    if (!qgetenv(kHolderDisplay).isEmpty())
        GTEST_SKIP();
    X11TestDisplay display;
    if (!display.start())
        GTEST_SKIP() << "Xvfb başlatılamadı";
    const int signal = GetParam();
    QProcess holder;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kHolderDisplay), display.name());
    if (signal == SIGTERM)
        env.insert(QString::fromLatin1(kHolderHangs), QStringLiteral("1"));
    holder.setProcessEnvironment(env);
    holder.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=X11GrabHolder.*")});
    ASSERT_TRUE(waitUntil([&holder] {
        holder.waitForReadyRead(10);
        return holder.readAllStandardOutput().contains("held") || holder.state() == QProcess::NotRunning;
    }, 30000));
    ASSERT_EQ(holder.state(), QProcess::Running);
    EXPECT_FALSE(otherClientGrabs(display.nameBytes()));

    ::kill(pid_t(holder.processId()), signal);
    EXPECT_TRUE(waitUntil([&display] { return otherClientGrabs(display.nameBytes()); }, 5000));
    if (signal == SIGTERM) {
        EXPECT_EQ(holder.state(), QProcess::Running); // still hung, yet the keyboard is free
    }
    holder.kill();
    holder.waitForFinished();
}

INSTANTIATE_TEST_SUITE_P(Signals, X11GrabExitTest, ::testing::Values(SIGKILL, SIGTERM),
                         [](const ::testing::TestParamInfo<int> &info) {
                             return std::string(info.param == SIGKILL ? "Kill" : "TermWhileHung");
                         });

} // namespace
