#include "app/CommandRunner.h"
#include "platform/Process.h"

#include "ProcessGone.h"
#include "TempHome.h"
#include "TestWait.h"

#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <atomic>
#include <csignal>
#include <thread>

#include <gtest/gtest.h>

namespace {

class CommandRunnerTest : public TempHomeTest
{
protected:
    CommandResult sh(const QByteArray &script, double timeout = 10.0,
                     const std::optional<CommandRunner::Environment> &env = std::nullopt)
    {
        return CommandRunner::run(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QString::fromUtf8(script)}, env,
                                  std::nullopt, timeout);
    }
};

TEST_F(CommandRunnerTest, ProgramThatCannotStartIsReportedNotRun)
{
    const QString notExecutable = writeFile(scratch() + QStringLiteral("/plain.sh"), "#!/bin/sh\necho hi\n", 0644);
    for (const QString &path : QStringList{scratch() + QStringLiteral("/missing"), notExecutable, scratch()}) {
        SCOPED_TRACE(path.toStdString());
        const CommandResult r = CommandRunner::run(path, {});
        EXPECT_TRUE(r.failedToStart);
        EXPECT_EQ(r.status, -1);
        EXPECT_FALSE(r.ok());
        EXPECT_EQ(r.duration, 0);
        EXPECT_TRUE(r.out.isEmpty());
        EXPECT_TRUE(r.err.isEmpty());
    }
}

TEST_F(CommandRunnerTest, CollectsStatusAndBothStreams)
{
    const CommandResult r = sh("echo out; echo err >&2; exit 3");
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(r.out, QStringLiteral("out\n"));
    EXPECT_EQ(r.err, QStringLiteral("err\n"));
    EXPECT_FALSE(r.ok());
    EXPECT_FALSE(r.timedOut);
    EXPECT_GT(r.duration, 0);
    EXPECT_TRUE(sh("true").ok());
}

TEST_F(CommandRunnerTest, OutputLargerThanPipesOnBothStreams)
{
    // 200 KiB on each stream, standard error last: a runner that reads standard output to its end
    // before touching standard error would wait forever on a child blocked on the full error pipe.
    const CommandResult r = sh("head -c 204800 /dev/zero | tr '\\0' a; head -c 204800 /dev/zero | tr '\\0' b >&2");
    EXPECT_TRUE(r.ok());
    EXPECT_EQ(r.out.size(), 204800);
    EXPECT_EQ(r.err.size(), 204800);
    EXPECT_EQ(r.out.count(QLatin1Char('a')), 204800);
    EXPECT_EQ(r.err.count(QLatin1Char('b')), 204800);
}

TEST_F(CommandRunnerTest, TimeOutKeepsEarlierOutput)
{
    const CommandResult r = sh("echo before; exec sleep 30", 1.0);
    EXPECT_TRUE(r.timedOut);
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.out, QStringLiteral("before\n"));
    EXPECT_GE(r.duration, 0.9);
}

TEST_F(CommandRunnerTest, ZeroTimeOutEndsARunningChildAtOnce)
{
    const CommandResult r = sh("exec sleep 30", 0);
    EXPECT_TRUE(r.timedOut);
}

TEST_F(CommandRunnerTest, ChildIgnoringTermIsKilledAfterGrace)
{
    const CommandResult r = sh("trap '' TERM; echo armed; while :; do sleep 0.05; done", 0.3);
    EXPECT_TRUE(r.timedOut);
    EXPECT_EQ(r.out, QStringLiteral("armed\n"));
}

TEST_F(CommandRunnerTest, GrandchildHoldingThePipesDoesNotBlock)
{
    // The child exits at once; a background grandchild keeps both pipes open for ten minutes,
    // past the test's own time limit: a runner that waited for it never returns.
    const QString pidFile = scratch() + QStringLiteral("/grandchild.pid");
    const CommandResult r = sh(QStringLiteral("sleep 600 & echo $! > '%1'; echo done").arg(pidFile).toUtf8());
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, QStringLiteral("done\n"));
    QFile pid(pidFile);
    ASSERT_TRUE(pid.open(QIODevice::ReadOnly));
    ::kill(pid.readAll().trimmed().toInt(), SIGKILL);
}

TEST_F(CommandRunnerTest, ChildThatClosesItsOutputsIsStillWaitedFor)
{
    // With both pipes at their end only the child's own end is left to wait on.
    const CommandResult r = sh("echo early; exec >&- 2>&-; sleep 0.2; exit 4");
    EXPECT_EQ(r.status, 4);
    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ(r.out, QStringLiteral("early\n"));
    EXPECT_GE(r.duration, 0.15);
}

TEST_F(CommandRunnerTest, TimeOutEndsTheWholeProcessGroup)
{
    const QString marker = scratch() + QStringLiteral("/still-alive");
    const QString pidFile = scratch() + QStringLiteral("/grandchild");
    const CommandResult r =
        sh(QStringLiteral("sh -c 'echo $$ > \"%2\"; sleep 0.5; touch \"%1\"' & exec sleep 30")
               .arg(marker, pidFile)
               .toUtf8(),
           0.3);
    EXPECT_TRUE(r.timedOut);
    // Until the grandchild is gone, killed with its group or (the fault) after its touch.
    QFile file(pidFile);
    const pid_t grandchild = file.open(QIODevice::ReadOnly) ? file.readAll().trimmed().toInt() : 0;
    if (grandchild > 0) {
        EXPECT_TRUE(TestWait::untilPaused([grandchild] { return TestSupport::processGone(grandchild); }));
    }
    EXPECT_FALSE(QFile::exists(marker)) << "a grandchild outlived the time-out";
}

TEST_F(CommandRunnerTest, AStoppedGroupEndsItsMembersCommandsAndStartsNoMore)
{
    // A member waits for a ten-minute command; another thread's command is no member's.
    const QString outsider = scratch() + QStringLiteral("/outsider-done");
    const QString begun = scratch() + QStringLiteral("/member-begun");
    Process::StopGroup group;
    CommandResult member;
    CommandResult again;
    std::thread worker([&] {
        const Process::StopGroup::Member joined(group);
        member = sh(QStringLiteral("echo begun; touch '%1'; exec sleep 600").arg(begun).toUtf8(), 900);
        again = sh("echo never");
    });
    std::thread other([&] { sh(QStringLiteral("sleep 1; touch '%1'").arg(outsider).toUtf8()); });
    // The member's command runs: the stop must end a command under way, not one yet to start.
    EXPECT_TRUE(TestWait::untilPaused([&] { return QFile::exists(begun); }));
    QElapsedTimer t;
    t.start();
    group.stop();
    worker.join();
    EXPECT_LT(t.elapsed(), 5000) << "the member still waited for its command";
    EXPECT_TRUE(member.timedOut);
    EXPECT_EQ(member.out, QStringLiteral("begun\n"));
    EXPECT_TRUE(again.failedToStart);
    other.join();
    EXPECT_TRUE(QFile::exists(outsider)) << "a command of no member was ended";
}

TEST_F(CommandRunnerTest, OwnSessionOnlyWhenAsked)
{
    // Session id against process id: equal only for a session leader.
    const QStringList args{QStringLiteral("-c"), QStringLiteral("echo $(ps -o sid= -p $$) $$")};
    const auto leader = [](const CommandResult &r) {
        const QStringList ids = r.firstLine().split(u' ', Qt::SkipEmptyParts);
        return ids.size() == 2 && ids.at(0) == ids.at(1);
    };
    EXPECT_FALSE(leader(CommandRunner::run(QStringLiteral("/bin/sh"), args, std::nullopt, std::nullopt, 10.0)));
    EXPECT_TRUE(leader(CommandRunner::run(QStringLiteral("/bin/sh"), args, std::nullopt, std::nullopt, 10.0,
                                          CommandRunner::Session::own)));
}

TEST_F(CommandRunnerTest, InvalidUtf8BecomesReplacementCharacter)
{
    const CommandResult r = sh("printf 'a\\377b'");
    EXPECT_EQ(r.out, QStringLiteral("a\uFFFDb"));
}

TEST_F(CommandRunnerTest, DefaultEnvironmentIsExactlyTheCleanOne)
{
    qputenv("TESSARAN_LEAK_PROBE", "1");
    qunsetenv("SSH_AUTH_SOCK");
    CommandResult r = sh("env | sort");
    QStringList lines = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The shell itself adds PWD, SHLVL and "_"; everything else must come from the runner.
    lines.erase(std::remove_if(lines.begin(), lines.end(),
                               [](const QString &l) {
                                   return l.startsWith(QLatin1String("PWD=")) || l.startsWith(QLatin1String("SHLVL="))
                                          || l.startsWith(QLatin1String("_="));
                               }),
                lines.end());
    QStringList expected;
    const auto env = CommandRunner::environment();
    for (auto it = env.cbegin(); it != env.cend(); ++it)
        expected << it.key() + QLatin1Char('=') + it.value();
    expected.sort();
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(env.value(QStringLiteral("HOME")), home());
    EXPECT_EQ(env.value(QStringLiteral("PATH")),
              QStringLiteral("/opt/homebrew/bin:/usr/local/bin:/usr/bin:/bin:/usr/sbin:/sbin"));
    EXPECT_EQ(env.size(), 10);

    qputenv("SSH_AUTH_SOCK", "/tmp/agent.sock");
    EXPECT_EQ(CommandRunner::environment().value(QStringLiteral("SSH_AUTH_SOCK")), QStringLiteral("/tmp/agent.sock"));
    EXPECT_EQ(CommandRunner::environment().size(), 11);
    qunsetenv("SSH_AUTH_SOCK");
    qunsetenv("TESSARAN_LEAK_PROBE");
}

TEST_F(CommandRunnerTest, GivenEnvironmentReplacesTheDefault)
{
    const CommandResult r = CommandRunner::run(QStringLiteral("/usr/bin/env"), {},
                                               CommandRunner::Environment{{QStringLiteral("ONLY"), QStringLiteral("1")}});
    EXPECT_EQ(r.out, QStringLiteral("ONLY=1\n"));
}

TEST_F(CommandRunnerTest, StartsInHomeUnlessToldOtherwise)
{
    EXPECT_EQ(sh("pwd").firstLine(), home());
    const CommandResult r = CommandRunner::run(QStringLiteral("/bin/pwd"), {}, std::nullopt, scratch());
    EXPECT_EQ(r.firstLine(), scratch());
}

TEST(CommandResultTest, FirstLine)
{
    const struct
    {
        QString out;
        QString expected;
    } cases[] = {
        {QString(), QString()},
        {QStringLiteral("\n\n  word \nnext\n"), QStringLiteral("word")},
        {QStringLiteral("   \nnext"), QString()},
        {QStringLiteral("\t\u00A0x y\u3000\r\nz"), QStringLiteral("x y")},
        {QStringLiteral("\r\n\r\nfirst"), QStringLiteral("first")},
        {QStringLiteral("\u2028\u2029\u0085\x0b\x0c" "a"), QStringLiteral("a")},
        {QStringLiteral("only"), QStringLiteral("only")},
    };
    for (const auto &c : cases) {
        CommandResult r;
        r.out = c.out;
        EXPECT_EQ(r.firstLine(), c.expected) << c.out.toStdString();
    }
}

TEST(CommandResultTest, OkAndEquality)
{
    CommandResult a;
    EXPECT_FALSE(a.ok());
    a.status = 0;
    EXPECT_TRUE(a.ok());
    CommandResult b = a;
    EXPECT_EQ(a, b);
    b.timedOut = true;
    EXPECT_FALSE(b.ok());
    EXPECT_NE(a, b);
}

} // namespace
