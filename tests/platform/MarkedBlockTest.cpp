// Our block in a file of the user's: adding it and taking it out again gives back every byte of
// theirs, whatever they did below it meanwhile.
#include "platform/MarkedBlock.h"

#include <gtest/gtest.h>

namespace {

const MarkedBlock plain{QStringLiteral("# >>> ours"), QStringLiteral("# <<< ours"), false};
const MarkedBlock spaced{QStringLiteral("# >>> ours"), QStringLiteral("# <<< ours"), true};
const QString body = QStringLiteral("line one\nline two\n");

TEST(MarkedBlock, TakingTheBlockOutGivesBackTheUsersText)
{
    const struct
    {
        const char *name;
        QString text;
    } cases[] = {
        {"empty", QString()},
        {"final line feed", QStringLiteral("a\nb\n")},
        {"no final line feed", QStringLiteral("a\nb")},
        {"trailing blank lines", QStringLiteral("a\n\n\n")},
        {"CRLF", QStringLiteral("a\r\nb\r\n")},
        {"CRLF without the last break", QStringLiteral("a\r\nb")},
        {"only line feeds", QStringLiteral("\n\n")},
    };
    for (const MarkedBlock &marks : {plain, spaced}) {
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(c.name) + (marks.blankLine ? " (blank line)" : ""));
            const std::optional<QString> with = marks.with(c.text, body);
            ASSERT_TRUE(with);
            EXPECT_TRUE(with->startsWith(c.text));
            EXPECT_EQ(marks.state(*with), MarkedBlock::State::wellFormed);
            EXPECT_EQ(marks.body(*with), body);
            EXPECT_EQ(marks.without(*with), c.text);
            // A new body goes where the block stands; nothing else moves.
            EXPECT_EQ(marks.without(*marks.with(*with, QStringLiteral("other\n"))), c.text);
            EXPECT_EQ(marks.with(*with, body), with);
        }
    }
}

// The break we gave a last line without one ends that line once the user writes below our block:
// it stays, and their two lines stay two.
TEST(MarkedBlock, TheBreakWeAddedStaysWhenTheUserWroteBelow)
{
    const struct
    {
        const char *name;
        MarkedBlock marks;
        QString text;
        QString below;
        QString without;
    } cases[] = {
        {"line below", plain, QStringLiteral("a"), QStringLiteral("b\n"), QStringLiteral("a\nb\n")},
        {"line below without a break", plain, QStringLiteral("a"), QStringLiteral("b"),
         QStringLiteral("a\nb")},
        {"blank line separator", spaced, QStringLiteral("a"), QStringLiteral("b\n"),
         QStringLiteral("a\nb\n")},
        {"text that had its break", plain, QStringLiteral("a\n"), QStringLiteral("b\n"),
         QStringLiteral("a\nb\n")},
        {"CRLF", plain, QStringLiteral("a\r\nz"), QStringLiteral("b\r\n"), QStringLiteral("a\r\nz\nb\r\n")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString written = *c.marks.with(c.text, body) + c.below;
        EXPECT_EQ(c.marks.without(written), c.without);
    }
}

// Only one begin line followed by one end line is a block; the user's own blank line before the
// markers of an indented or CRLF block goes only where it is our separator.
TEST(MarkedBlock, MarkersAreWholeLinesAndABrokenBlockIsNotEdited)
{
    const QString b = plain.begin;
    const QString e = plain.end;
    const struct
    {
        const char *name;
        QString text;
        MarkedBlock::State state;
    } cases[] = {
        {"no markers", QStringLiteral("a\n"), MarkedBlock::State::none},
        {"marker inside a line", QStringLiteral("echo '") + b + QStringLiteral("'\n"),
         MarkedBlock::State::none},
        {"lone begin", b + QStringLiteral("\nmine\n"), MarkedBlock::State::broken},
        {"end first", e + QStringLiteral("\nmine\n") + b + QStringLiteral("\n"), MarkedBlock::State::broken},
        {"two blocks", b + "\n" + e + "\nmine\n" + b + "\n" + e + "\n", MarkedBlock::State::broken},
        {"indented CRLF",
         QStringLiteral("  ") + b + QStringLiteral("\r\nx\r\n\t") + e + QStringLiteral(" \r\n"),
         MarkedBlock::State::wellFormed},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(plain.state(c.text), c.state);
        if (c.state == MarkedBlock::State::broken) {
            EXPECT_EQ(plain.with(c.text, body), std::nullopt);
            EXPECT_EQ(plain.without(c.text), std::nullopt);
        }
    }
    EXPECT_EQ(plain.without(QStringLiteral("a\n  ") + b + QStringLiteral("\r\nx\r\n\t") + e +
                            QStringLiteral(" \r\nz\n")),
              QStringLiteral("a\nz\n"));
    // The blank line before the block is ours only in a file that gets one.
    EXPECT_EQ(plain.without(QStringLiteral("a\n\n") + b + "\n" + e + "\n"), QStringLiteral("a\n\n"));
    EXPECT_EQ(spaced.without(QStringLiteral("a\n\n") + b + "\n" + e + "\n"), QStringLiteral("a\n"));
}

} // namespace
