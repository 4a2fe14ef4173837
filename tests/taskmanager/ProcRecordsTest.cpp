#include "ProcFixtures.h"
#include "taskmanager/TaskModel.h"

#include <QColor>
#include <gtest/gtest.h>

namespace {

ProcNode leaf(qint32 id, QList<ProcNode> children = {})
{
    ProcNode n;
    n.id = id;
    n.name = QString::number(id);
    n.children = std::move(children);
    return n;
}

using ProcFixtures::ids;

TEST(ProcRecordsTest, MemoryAndCpuRoundAtTheirSteps)
{
    const struct
    {
        quint64 bytes;
        quint64 rounded;
    } memory[] = {
        {0, 0},
        {524287, 0},
        {524288, 1048576},
        {1073741823, 1073741824},
        {1073741824, 1073741820},
        {1073741820ULL + 53687090, 1073741820},
        {1073741820ULL + 53687091, 1073741820ULL + 107374182},
    };
    for (const auto &c : memory)
        EXPECT_EQ(TaskModel::roundMemory(c.bytes), c.rounded) << c.bytes;

    ProcNode root = leaf(1, {leaf(2)});
    root.cpu = 0.05;
    root.children[0].cpu = 12.34;
    root.children[0].memory = 524288;
    const ProcNode r = root.rounded();
    EXPECT_DOUBLE_EQ(r.cpu, 0.1);
    EXPECT_DOUBLE_EQ(r.children[0].cpu, 12.3);
    EXPECT_EQ(r.children[0].memory, 1048576u);

    // Differences below the steps vanish; a child's rounded memory still counts.
    ProcNode a = leaf(1, {leaf(2)});
    ProcNode b = a;
    a.children[0].memory = 10 * 1048576 + 100;
    b.children[0].memory = 10 * 1048576 + 200;
    EXPECT_NE(a, b);
    EXPECT_EQ(a.rounded(), b.rounded());
    b.children[0].memory = 11 * 1048576;
    EXPECT_NE(a.rounded(), b.rounded());
}

TEST(ProcRecordsTest, FindFlattenAndDescendants)
{
    const ProcNode tree = leaf(10, {leaf(11, {leaf(111), leaf(112)}), leaf(12)});
    EXPECT_EQ(ids(TaskModel::flatten(tree)), (QList<qint32>{111, 112, 11, 12, 10}));
    EXPECT_EQ(tree.descendantCount(), 4);
    EXPECT_EQ(leaf(5).descendantCount(), 0);
    EXPECT_EQ(ids(TaskModel::flatten(leaf(5))), QList<qint32>{5});

    // The earlier tree wins over a later root with the same id.
    ProcNode deep = leaf(1, {leaf(2, {leaf(7)})});
    deep.children[0].children[0].name = "deep";
    ProcNode root7 = leaf(7);
    root7.name = "root";
    const QList<ProcNode> trees{deep, root7};
    ASSERT_NE(TaskModel::find(7, trees), nullptr);
    EXPECT_EQ(TaskModel::find(7, trees)->name, "deep");
    EXPECT_EQ(TaskModel::find(99, trees), nullptr);
}

TEST(ProcRecordsTest, DevKindDetection)
{
    const struct
    {
        const char *name;
        std::optional<DevKind> kind;
    } cases[] = {
        {"python3.11", DevKind::python}, {"node-18", DevKind::node}, {"gradle", DevKind::java},
        {"Ruby", DevKind::ruby},         {"go1.22", std::nullopt},   {"nodemon", std::nullopt},
        {"python3", DevKind::python},    {"go", DevKind::go},        {"com.docker.backend", DevKind::docker},
        {"java", DevKind::java},         {"cargo", DevKind::rust},   {"bash", std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DevKinds::detect(QString::fromUtf8(c.name)), c.kind) << c.name;
    for (DevKind kind : DevKinds::allCases())
        EXPECT_EQ(DevKinds::fromRawValue(DevKinds::rawValue(kind)), kind);
    EXPECT_EQ(DevKinds::badge(DevKind::php), "Php");
    EXPECT_EQ(DevKinds::color(DevKind::docker), QColor::fromRgbF(0.11f, 0.56f, 0.93f));
}

TEST(ProcRecordsTest, WorkedLabels)
{
    const struct
    {
        const char *name;
        DevKind kind;
        QStringList args;
        const char *label;
    } cases[] = {
        {"python3", DevKind::python, {"python3", "-m", "pytest", "-q"}, "python3 -m pytest"},
        {"python3",
         DevKind::python,
         {"python3", "/Users/me/app/manage.py", "runserver"},
         "python3 manage.py"},
        {"python3", DevKind::python, {"python3", "-m"}, "python3"},
        {"python3", DevKind::python, {"python3"}, "python3"},
        {"java", DevKind::java, {"java", "-Xmx2g", "-jar", "/opt/app/service.jar"}, "java -jar service.jar"},
        {"java", DevKind::java, {"java", "-cp", "lib", "com.example.Main"}, "java Main"},
        {"java",
         DevKind::java,
         {"java", "-cp", "x", "org.gradle.launcher.daemon.bootstrap.GradleDaemon"},
         "Gradle Daemon"},
        {"java",
         DevKind::java,
         {"java", "--module", "com.acme.app/com.acme.Main"},
         "java com.acme.app/com.acme.Main"},
        {"Whatever", DevKind::java, {"java", "-version"}, "java"},
        {"java", DevKind::java, {"java", "Plain"}, "java Plain"},
        {"node", DevKind::node, {"node", "/Users/me/site/server.js", "--port", "3000"}, "node server.js"},
        {"npm", DevKind::node, {"npm", "run", "dev"}, "npm run"},
        {"Ruby", DevKind::ruby, {"ruby"}, "ruby"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TaskModel::label(c.args, QString::fromUtf8(c.name), c.kind), QString::fromUtf8(c.label))
            << c.args.join(' ').toStdString();
}

TEST(ProcRecordsTest, ProjectIsTheWorkingFolderUnlessHomeOrRoot)
{
    const QString home = "/Users/me";
    EXPECT_EQ(TaskModel::project(QString("/Users/me/code/shop"), home), "shop");
    EXPECT_EQ(TaskModel::project(QString("/Users/me/code/shop/"), home), "shop");
    EXPECT_EQ(TaskModel::project(home, home), std::nullopt);
    EXPECT_EQ(TaskModel::project(QString("/"), home), std::nullopt);
    EXPECT_EQ(TaskModel::project(std::nullopt, home), std::nullopt);
}

TEST(ProcRecordsTest, IntervalTable)
{
    EXPECT_EQ(TaskModel::interval(true, false), 2);
    EXPECT_EQ(TaskModel::interval(true, true), 4);
    EXPECT_EQ(TaskModel::interval(false, false), 5);
    EXPECT_EQ(TaskModel::interval(false, true), 8);
}

} // namespace
