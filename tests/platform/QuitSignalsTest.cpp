// A quit signal ends the program even while its main thread is busy and never gets back to the
// event loop that would quit it.
#include "TempHome.h"

#include "platform/QuitSignals.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <ctime>
#include <unistd.h>

namespace {

const char *const kBusyChild = "TESSARAN_QUIT_BUSY_CHILD";
// Set: the child's main thread stays in the handler of the first signal for a while.
const char *const kHeldInHandler = "TESSARAN_QUIT_HELD_IN_HANDLER";

// Inside the signal handler: says so, then keeps the thread there.
void quitHoldInHandler()
{
    static const char line[] = "handling\n";
    [[maybe_unused]] const ssize_t n = ::write(STDOUT_FILENO, line, sizeof line - 1);
    timespec rest{3, 0};
    while (::nanosleep(&rest, &rest) != 0) {
    }
}

// SIGTERM sent to the process and not yet handled.
bool termPending(pid_t pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("ShdPnd:"))
            return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (SIGTERM - 1)) & 1;
    return false;
}

// Not a test of its own: the child the test below starts.
TEST(QuitSignalsBusyChild, KeepsTheMainThreadBusy)
{
    if (qEnvironmentVariableIsEmpty(kBusyChild))
        GTEST_SKIP() << "only as the child of the quit-signal test";
    QuitSignals::setGraceMilliseconds(qEnvironmentVariableIntValue(kBusyChild));
    if (!qEnvironmentVariableIsEmpty(kHeldInHandler))
        QuitSignals::setFirstSignalHookForTests(quitHoldInHandler);
    QuitSignals::install();
    std::fputs("busy\n", stdout);
    std::fflush(stdout);
    QThread::sleep(120); // a long task on the main thread: the event loop never runs
}

TEST_F(TempHomeTest, QuitSignalEndsTheProgramWhileItsMainThreadIsBusy)
{
    if (!qEnvironmentVariableIsEmpty(kBusyChild))
        GTEST_SKIP();
    const struct
    {
        const char *name;
        int grace;   // ms
        int signals; // how many are sent
        bool heldInHandler;
    } cases[] = {
        {"one signal, after the grace", 300, 1, false},
        {"a second signal, at once", 600000, 2, false},
        // The second arrives while the main thread still runs the first one's handler: another
        // thread takes it, while the signal is blocked in the main thread. (Before: the process
        // ended with status 143, as if it had quit by itself.)
        {"a second signal during the first one's handler", 600000, 2, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kBusyChild), QString::number(c.grace));
        if (c.heldInHandler)
            env.insert(QString::fromLatin1(kHeldInHandler), QStringLiteral("1"));
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=QuitSignalsBusyChild.*")});
        ASSERT_TRUE(waitUntil(
            [&child] {
                child.waitForReadyRead(10);
                return child.readAllStandardOutput().contains("busy") || child.state() == QProcess::NotRunning;
            },
            30000));
        ASSERT_EQ(child.state(), QProcess::Running);
        const pid_t pid = pid_t(child.processId());
        for (int i = 0; i < c.signals; ++i) {
            // A signal sent while the same one is still pending would merge with it.
            ASSERT_TRUE(waitUntil([pid] { return !termPending(pid); }, 30000));
            if (i == 1 && c.heldInHandler) {
                ASSERT_TRUE(waitUntil(
                    [&child] {
                        child.waitForReadyRead(10);
                        return child.readAllStandardOutput().contains("handling");
                    },
                    30000));
            }
            ::kill(pid, SIGTERM);
        }
        const bool ended = child.waitForFinished(30000);
        EXPECT_TRUE(ended);
        if (ended) {
            // Ended by the signal itself, as a program without a handler would be.
            EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);
            EXPECT_EQ(child.exitCode(), SIGTERM);
        } else {
            child.kill();
            child.waitForFinished();
        }
    }
}

} // namespace
