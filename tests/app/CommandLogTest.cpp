#include "app/CommandLog.h"

#include "../support/ScopedLaunchArgs.h"
#include "../support/TempHome.h"

#include <QTemporaryFile>
#include <cstdio>
#include <unistd.h>

namespace {

// Runs `fn` with standard error sent to a file and returns what was written.
QByteArray commandLogCaptureStderr(const std::function<void()> &fn)
{
    QTemporaryFile capture;
    EXPECT_TRUE(capture.open());
    std::fflush(stderr);
    const int saved = ::dup(STDERR_FILENO);
    ::dup2(capture.handle(), STDERR_FILENO);
    fn();
    std::fflush(stderr);
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    capture.seek(0);
    return capture.readAll();
}

} // namespace

class CommandLogTest : public TempHomeTest
{
protected:
    void TearDown() override
    {
        CommandLog::setLogCommands(false);
        TempHomeTest::TearDown();
    }
};

TEST_F(CommandLogTest, EchoesToStandardErrorOnlyUnderTheFlag)
{
    ScopedLaunchArgs launch({QStringLiteral("Tessaran")});
    CommandLog::applyLaunchArgs();
    EXPECT_FALSE(CommandLog::logCommands());
    EXPECT_EQ(commandLogCaptureStderr([] { CommandLog::log(QStringLiteral("quorrendel:// kabul new — x")); }),
              QByteArray());

    launch.set({QStringLiteral("Tessaran"), QStringLiteral("--log-commands")});
    CommandLog::applyLaunchArgs();
    EXPECT_TRUE(CommandLog::logCommands());
    const QByteArray written = commandLogCaptureStderr([] {
        CommandLog::log(QStringLiteral("quorrendel:// REDDEDİLDİ paste — gönderen doğrulanamadı — %s %n"));
        CommandLog::log(QStringLiteral("ikinci"));
    });
    EXPECT_EQ(
        written,
        QStringLiteral("quorrendel:// REDDEDİLDİ paste — gönderen doğrulanamadı — %s %n\nikinci\n").toUtf8());
}
