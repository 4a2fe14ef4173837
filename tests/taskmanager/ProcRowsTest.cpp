#include "taskmanager/ProcRows.h"

#include "taskmanager/CPUScale.h"

#include <gtest/gtest.h>

namespace {

ProcNode rowsNode(qint32 id, const QString &name, quint64 mb, QList<ProcNode> children = {})
{
    ProcNode n;
    n.id = id;
    n.name = name;
    n.memory = mb * 1048576;
    n.children = std::move(children);
    return n;
}

// Applications: Zoom (100 MB), app (200 MB) with a node server and its esbuild child, Safari
// (200 MB, after app in the model's order). Background: a python tool with little memory, 412
// without details, 4120 with two ports.
struct RowsFixture
{
    QList<ProcNode> apps;
    QList<ProcNode> background;

    RowsFixture()
    {
        ProcNode server = rowsNode(21, "node server.js", 80, {rowsNode(22, "esbuild", 10)});
        server.kind = ProcNode::Kind::makeDev(DevKind::node);
        server.ports = {3000};
        server.command = "node /Users/me/site/server.js";
        server.project = "site";
        apps = {rowsNode(10, "Zoom", 100), rowsNode(20, "app", 200, {server}), rowsNode(30, "Safari", 200)};
        ProcNode tool =
            rowsNode(50, "python3 -m http.server", 1, {rowsNode(51, "big", 90), rowsNode(52, "tiny", 10)});
        tool.kind = ProcNode::Kind::makeDev(DevKind::python);
        tool.children[1].kind = ProcNode::Kind::makeDev(DevKind::python);
        ProcNode other = rowsNode(4120, "other", 400);
        other.ports = {5173, 8080};
        background = {rowsNode(412, "worker", 500), other, tool};
    }
};

QString describe(const QList<ProcRow> &rows)
{
    QStringList parts;
    for (const ProcRow &r : rows)
        parts << r.id + (r.isExpanded ? "+" : "");
    return parts.join(' ');
}

TEST(ProcRowsTest, RowsForSearchSortAndExpansion)
{
    const RowsFixture f;
    const struct
    {
        const char *query;
        QList<ProcRows::SortKey> sort;
        QStringList expanded;
        const char *rows;
    } cases[] = {
        {"", {}, {}, "g:apps+ p20 p30 p10 g:bg+ p50 p412 p4120"},
        {"   \t", {}, {}, "g:apps+ p20 p30 p10 g:bg+ p50 p412 p4120"},
        {"", {}, {"p20", "p50"}, "g:apps+ p20+ p21 p30 p10 g:bg+ p50+ p51 p52 p412 p4120"},
        // A match only in a grandchild opens the way down to it, and only that way.
        {"ESBuild", {}, {}, "g:apps+ p20+ p21+ p22"},
        {"python", {}, {}, "g:bg+ p50"},
        {"412", {}, {}, "g:bg+ p412"},
        {":", {}, {}, "g:apps+ p20+ p21 g:bg+ p4120"},
        {"3000:", {}, {}, "g:apps+ p20+ p21"},
        {":51", {}, {}, "g:bg+ p4120"},
        {"site", {}, {}, "g:apps+ p20+ p21"},
        {"nothing", {}, {}, ""},
        // Case-sensitive text order: capitals first.
        {"", {{ProcColumn::name, true}}, {}, "g:apps+ p30 p10 p20 g:bg+ p50 p4120 p412"},
        {"", {{ProcColumn::pid, false}}, {}, "g:apps+ p30 p20 p10 g:bg+ p50 p4120 p412"},
        {"",
         {{ProcColumn::port, false}, {ProcColumn::pid, true}},
         {},
         "g:apps+ p10 p20 p30 g:bg+ p50 p4120 p412"},
    };
    for (const auto &c : cases) {
        ProcRows state;
        state.query = QString::fromUtf8(c.query);
        if (!c.sort.isEmpty())
            state.sortOrder = c.sort;
        for (const QString &id : c.expanded)
            state.expanded.insert(id);
        EXPECT_EQ(describe(state.rows(f.apps, f.background)), QString::fromUtf8(c.rows)) << c.query;
    }
}

TEST(ProcRowsTest, GroupRowsCountAndSum)
{
    const RowsFixture f;
    ProcRows state;
    const QList<ProcRow> rows = state.rows(f.apps, f.background);
    ASSERT_EQ(rows[0].id, "g:apps");
    EXPECT_EQ(rows[0].title, "Uygulamalar");
    EXPECT_EQ(rows[0].groupCount, 3);
    EXPECT_EQ(rows[0].memory, 500u * 1048576);
    EXPECT_TRUE(rows[0].isGroup());
    EXPECT_EQ(rows[1].portSort, 0); // the app itself listens nowhere
    EXPECT_EQ(rows[4].title, "Arka plan işlemleri");

    // Empty groups: shown with count 0 and nothing to open, unless searching.
    const QList<ProcRow> empty = state.rows({}, {});
    ASSERT_EQ(empty.size(), 2);
    EXPECT_EQ(empty[0].groupCount, 0);
    EXPECT_FALSE(empty[0].hasChildren);
    state.query = "x";
    EXPECT_TRUE(state.rows({}, {}).isEmpty());

    // A collapsed group hides its trees; the chevron toggles.
    state.query.clear();
    state.toggle("g:bg");
    EXPECT_EQ(describe(state.rows(f.apps, f.background)), "g:apps+ p20 p30 p10 g:bg");
    state.toggle("g:bg");
    EXPECT_TRUE(state.expanded.contains("g:bg"));
}

// An application another one started is listed in its parent's tree and as a tree of its own: the
// group counts its memory and CPU once.
TEST(ProcRowsTest, AGroupCountsAnApplicationListedTwiceOnce)
{
    ProcNode child = rowsNode(41, "Yardımcı", 40);
    child.cpu = 5;
    ProcNode parent = rowsNode(40, "Ana", 100, {child});
    parent.cpu = 12;
    const QList<ProcRow> rows = ProcRows().rows({parent, child, rowsNode(50, "Başka", 30)}, {});
    ASSERT_EQ(rows[0].id, "g:apps");
    EXPECT_EQ(rows[0].groupCount, 3);
    EXPECT_EQ(rows[0].memory, 130u * 1048576);
    EXPECT_DOUBLE_EQ(rows[0].cpu, 12);
}

TEST(ProcRowsTest, PidFromRowID)
{
    const struct
    {
        const char *id;
        std::optional<qint32> pid;
    } cases[] = {
        {"p123", 123},       {"g:apps", std::nullopt}, {"p12x", std::nullopt}, {"p-5", -5},
        {"p+7", 7},          {"p", std::nullopt},      {"p-", std::nullopt},   {"p99999999999", std::nullopt},
        {"P1", std::nullopt}};
    for (const auto &c : cases)
        EXPECT_EQ(ProcRows::pid(QString::fromUtf8(c.id)), c.pid) << c.id;
}

TEST(ProcRowsTest, DebugExpandActsOnceDownToDeveloperTools)
{
    const struct
    {
        QStringList args;
        std::optional<QStringList> pieces;
    } parse[] = {
        {{"Tessaran", "--expand", "node,Py"}, QStringList{"node", "py"}},
        {{"Tessaran", "--expand"}, std::nullopt},
        {{"Tessaran", "--expand", ",,"}, QStringList{}},
        {{"Tessaran"}, std::nullopt},
        {{"Tessaran", "--expand", "A", "--expand", "b"}, QStringList{"a"}},
    };
    for (const auto &c : parse)
        EXPECT_EQ(ProcRows::parseDebugExpand(c.args), c.pieces) << c.args.join(' ').toStdString();

    const RowsFixture f;
    ProcRows state;
    EXPECT_FALSE(state.applyDebugExpand(QStringList{"app"}, {})); // waits for applications
    EXPECT_TRUE(state.applyDebugExpand(QStringList{"app", "zo"}, f.apps));
    EXPECT_TRUE(state.expanded.contains("p20"));
    EXPECT_TRUE(state.expanded.contains("p21"));
    EXPECT_FALSE(state.expanded.contains("p22"));
    EXPECT_TRUE(state.expanded.contains("p10"));
    EXPECT_FALSE(state.expanded.contains("p30"));
    state.expanded.remove("p20");
    EXPECT_FALSE(state.applyDebugExpand(QStringList{"app"}, f.apps));
    EXPECT_FALSE(state.expanded.contains("p20"));
}

TEST(ProcRowsTest, PercentTexts)
{
    const QLocale tr(QLocale::Turkish, QLocale::Turkey);
    const QLocale en(QLocale::English, QLocale::UnitedStates);
    const struct
    {
        double value;
        const char *turkish;
        const char *english;
    } cases[] = {{9.96, "%10,0", "%10.0"}, {10, "%10", "%10"},   {0, "%0,0", "%0.0"},
                 {2.5, "%2,5", "%2.5"},    {37.4, "%37", "%37"}, {4800, "%4800", "%4800"}};
    for (const auto &c : cases) {
        EXPECT_EQ(formatPercent(c.value, tr), QString::fromUtf8(c.turkish)) << c.value;
        EXPECT_EQ(formatPercent(c.value, en), QString::fromUtf8(c.english)) << c.value;
    }
}

} // namespace
