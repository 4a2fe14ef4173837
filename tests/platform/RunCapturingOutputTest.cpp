#include "platform/RunCapturingOutput.h"
#include "platform/Process.h"

#include "ProcessGone.h"
#include "TempHome.h"
#include "TestWait.h"


namespace {

class RunCapturingOutputTest : public TempHomeTest
{
};

TEST_F(RunCapturingOutputTest, ReturnsStandardOutputAsTheToolWroteIt)
{
    struct Case
    {
        const char *name;
        QByteArray body;
        QString expected;
    };
    const std::vector<Case> cases = {
        {"untrimmed", "printf '  eins\\nzwei\\n'\n", QStringLiteral("  eins\nzwei\n")},
        {"failing tool keeps its output", "echo kaputt; exit 3\n", QStringLiteral("kaputt\n")},
        {"standard error is discarded", "echo nur-fehler >&2\n", QString()},
        {"both streams", "echo aus; echo fehler >&2; echo ende\n", QStringLiteral("aus\nende\n")},
        {"invalid utf-8 replaced", "printf 'a\\377b\\n'\n", QStringLiteral("a\uFFFDb\n")},
        {"turkish text", "printf 'Yeni Klasör ı İ'\n", QStringLiteral("Yeni Klasör ı İ")},
        {"arguments reach the tool unchanged", "printf '%s|' \"$@\"\n", QStringLiteral("-m|a b|$HOME|;x|")},
    };
    for (const Case &c : cases) {
        const QString tool =
            writeScript(scratch() + QStringLiteral("/tool-") + QString::number(&c - cases.data()), c.body);
        const QStringList args =
            QString::fromLatin1(c.name) == QStringLiteral("arguments reach the tool unchanged")
                ? QStringList{QStringLiteral("-m"), QStringLiteral("a b"), QStringLiteral("$HOME"),
                              QStringLiteral(";x")}
                : QStringList{};
        EXPECT_EQ(runCapturingOutput(tool, args), c.expected) << c.name;
    }
}

TEST_F(RunCapturingOutputTest, ToolThatCannotStartGivesEmptyText)
{
    EXPECT_EQ(runCapturingOutput(scratch() + QStringLiteral("/nicht-da"), {}), QString());
    const QString notExecutable = writeFile(scratch() + QStringLiteral("/plain"), "echo hi\n", 0644);
    EXPECT_EQ(runCapturingOutput(notExecutable, {}), QString());
    EXPECT_EQ(runCapturingOutput(scratch(), {}), QString()); // a folder
}

TEST_F(RunCapturingOutputTest, ReadsOutputUpToTheCapCompletelyAndEndsAToolPastIt)
{
    // Far beyond a pipe's buffer but under the cap: the tool only ends once we have read it all.
    const qsizetype under = Process::outputCap - 4096;
    const QString fits = writeScript(scratch() + QStringLiteral("/fits"),
                                     "head -c " + QByteArray::number(under) + " /dev/zero | tr '\\0' 'x'\n");
    const QString out = runCapturingOutput(fits, {});
    EXPECT_EQ(out.size(), under);
    EXPECT_EQ(out.count(QLatin1Char('x')), under);

    // Past the cap the tool is ended, not read without bound, and the call gives no answer.
    const QString endless = writeScript(scratch() + QStringLiteral("/endless"), "yes\n");
    EXPECT_EQ(runCapturingOutput(endless, {}), QString());
}

TEST_F(RunCapturingOutputTest, HungToolIsEndedAtTheTimeOut)
{
    const QString pidFile = scratch() + QStringLiteral("/child.pid");
    // The tool prints, then hangs in a child of its own: the whole group must go.
    const QString tool =
        writeScript(scratch() + QStringLiteral("/hang"),
                    "echo teilweise\nsleep 600 &\necho $! > '" + pidFile.toUtf8() + "'\nwait\n");
    EXPECT_EQ(runCapturingOutput(tool, {}, 0.3), QString());

    QFile f(pidFile);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const pid_t sleeper = static_cast<pid_t>(f.readAll().trimmed().toInt());
    ASSERT_GT(sleeper, 0);
    // The sleeper was in the tool's process group.
    EXPECT_TRUE(TestWait::untilPaused([sleeper] { return TestSupport::processGone(sleeper); }));
}

TEST_F(RunCapturingOutputTest, OutputOfAToolThatLeavesABackgroundChildIsStillReturned)
{
    // The tool ends at once but its child keeps standard output open for a minute; the call must
    // not wait for the child.
    const QString tool =
        writeScript(scratch() + QStringLiteral("/detach"), "echo fertig\n(sleep 60) &\nexit 0\n");
    EXPECT_EQ(runCapturingOutput(tool, {}, 10.0), QStringLiteral("fertig\n"));
}

TEST_F(RunCapturingOutputTest, CallsFromSeveralThreadsAtOnceEachGetTheirOwnOutput)
{
    const QString tool = writeScript(scratch() + QStringLiteral("/echoarg"), "printf '%s' \"$1\"\n");
    std::vector<std::thread> threads;
    std::vector<QString> results(8);
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&, i] { results[i] = runCapturingOutput(tool, {QString::number(i)}); });
    for (auto &t : threads)
        t.join();
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(results[i], QString::number(i));
}

} // namespace
