// A child that prints without end (a start file running `yes`) must not fill the memory: every
// captured stream keeps its last MiB, and the child is ended when that is passed.
#include "TempHome.h"
#include "app/CommandRunner.h"
#include "platform/Process.h"

#include <gtest/gtest.h>

TEST_F(TempHomeTest, EndlessOutputIsCappedAndTheChildEnded)
{
    const struct
    {
        const char *name;
        QString script;
        bool toError;
    } rows[] = {
        {"standard output", QStringLiteral("yes"), false},
        {"standard error", QStringLiteral("yes >&2"), true},
        // The group ends, not only the shell: a background writer would keep the pipe full.
        {"a background child", QStringLiteral("yes & wait"), false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const CommandResult r = CommandRunner::run(
            QStringLiteral("/bin/sh"), {QStringLiteral("-c"), row.script}, std::nullopt, std::nullopt, 120.0);
        EXPECT_TRUE(r.outputTooLarge);
        EXPECT_FALSE(r.timedOut);
        EXPECT_FALSE(r.ok());
        const QString &kept = row.toError ? r.err : r.out;
        EXPECT_EQ(kept.size(), Process::outputCap);
        EXPECT_TRUE(kept.endsWith(QStringLiteral("y\ny\n")));
    }
}

TEST_F(TempHomeTest, OutputUnderTheCapIsWholeAndNotAnError)
{
    // Exactly the cap still counts as whole.
    const CommandResult r =
        CommandRunner::run(QStringLiteral("/bin/sh"),
                           {QStringLiteral("-c"), QStringLiteral("head -c 1048576 /dev/zero | tr '\\0' a")});
    EXPECT_FALSE(r.outputTooLarge);
    EXPECT_TRUE(r.ok());
    EXPECT_EQ(r.out, QString(Process::outputCap, QLatin1Char('a')));
}
