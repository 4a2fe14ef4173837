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

// Output past a pipe's buffer and past the megabyte other captures keep comes back whole up to
// the stated cap; a tool that writes more is ended there and its first whole lines come back,
// never an empty text as if it had said nothing. (Before: anything over 1 MiB gave "".)
TEST_F(RunCapturingOutputTest, OutputComesBackWholeUpToTheCapAndCutAtALineBeyond)
{
    const struct
    {
        const char *name;
        QByteArray script;
        qsizetype size;   // of what comes back
        QString endsWith; // what it ends with
    } cases[] = {
        {"three megabytes", "head -c 3145727 /dev/zero | tr '\\0' 'x'; echo\n", 3 * 1024 * 1024, QStringLiteral("xx\n")},
        {"exactly the cap", "head -c " + QByteArray::number(kRunCapturingOutputCap) + " /dev/zero | tr '\\0' 'x'\n",
         kRunCapturingOutputCap, QStringLiteral("xx")},
        // A line for ever, whose length does not divide the cap: cut after the last whole line.
        {"a tool that does not stop", "yes 'Klasör 12'\n",
         kRunCapturingOutputCap - kRunCapturingOutputCap % qsizetype(sizeof "Klasör 12\n" - 1), QStringLiteral("Klasör 12\n")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString tool = writeScript(scratch() + QStringLiteral("/tool-") + QString::number(&c - cases), c.script);
        const QString out = runCapturingOutput(tool, {});
        EXPECT_EQ(out.toUtf8().size(), c.size);
        EXPECT_TRUE(out.endsWith(c.endsWith)) << out.right(20).toStdString();
    }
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
