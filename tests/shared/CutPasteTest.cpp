#include "shared/CutPaste.h"


#include <QSet>
#include <gtest/gtest.h>

TEST(CutPastePlan, Table)
{
    const struct
    {
        const char *name;
        QStringList paths;
        QString folder;
        QSet<QString> existing;
        std::vector<MoveStep> expected;
    } cases[] = {
        {"two items of one name from different folders",
         {QStringLiteral("/x/a.txt"), QStringLiteral("/y/a.txt")},
         QStringLiteral("/z"),
         {},
         {{QStringLiteral("/x/a.txt"), QStringLiteral("/z/a.txt")},
          {QStringLiteral("/y/a.txt"), QStringLiteral("/z/a (2).txt")}}},
        {"taken names in the target",
         {QStringLiteral("/x/a.txt")},
         QStringLiteral("/z"),
         {QStringLiteral("/z/a.txt"), QStringLiteral("/z/a (2).txt")},
         {{QStringLiteral("/x/a.txt"), QStringLiteral("/z/a (3).txt")}}},
        {"already in the folder, after standardising",
         {QStringLiteral("/z/a.txt")},
         QStringLiteral("/z/"),
         {},
         {}},
        {"folder into its own child", {QStringLiteral("/z")}, QStringLiteral("/z/sub"), {}, {}},
        {"folder into itself", {QStringLiteral("/z/sub")}, QStringLiteral("/z/./sub"), {}, {}},
        {"a name prefix is not an ancestor",
         {QStringLiteral("/z")},
         QStringLiteral("/z2"),
         {},
         {{QStringLiteral("/z"), QStringLiteral("/z2/z")}}},
        {"dot-dot and doubled slashes",
         {QStringLiteral("/x//y/../a")},
         QStringLiteral("/q/r/.."),
         {},
         {{QStringLiteral("/x/a"), QStringLiteral("/q/a")}}},
        {"into the root",
         {QStringLiteral("/x/.bashrc")},
         QStringLiteral("/"),
         {QStringLiteral("/.bashrc")},
         {{QStringLiteral("/x/.bashrc"), QStringLiteral("/.bashrc (2)")}}},
        {"the root itself", {QStringLiteral("/")}, QStringLiteral("/x"), {}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CutPaste::plan(c.paths, c.folder, [&](const QString &p) { return c.existing.contains(p); }),
                  c.expected);
    }
}

TEST(CutPastePlan, AsksOncePerCandidateAndNeverForChosenNames)
{
    QStringList asked;
    const auto steps = CutPaste::plan({QStringLiteral("/x/a"), QStringLiteral("/y/a")}, QStringLiteral("/z"),
                                      [&](const QString &p) {
                                          asked.append(p);
                                          return false;
                                      });
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_EQ(asked, (QStringList{QStringLiteral("/z/a"), QStringLiteral("/z/a (2)")}));
}

TEST(CutPastePlan, ClipboardText)
{
    EXPECT_EQ(CutPaste::clipboardText({QStringLiteral("/a")}), QStringLiteral("/a"));
    EXPECT_EQ(CutPaste::clipboardText({QStringLiteral("/a"), QStringLiteral("/b c")}),
              QStringLiteral("/a\n/b c"));
    EXPECT_EQ(CutPaste::clipboardText({}), QString());
}
