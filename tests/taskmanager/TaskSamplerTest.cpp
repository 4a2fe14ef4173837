#include "../support/TempHome.h"
#include "ProcFixtures.h"
#include "platform/AppActivation.h"
#include "platform/Dispatch.h"
#include "platform/sim/SimDesktop.h"
#include "platform/sim/SimProcessTable.h"
#include "taskmanager/TaskModel.h"

#include <QRegularExpression>
#include <QSignalSpy>

namespace {

using Proc = SimProcessTable::Proc;
using ProcFixtures::ids;
using ProcFixtures::me;
using ProcFixtures::proc;

class TaskSamplerTest : public TempHomeTest
{
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        Dispatch::setMain(&clock);
        AppActivation::set(AppActivation::Policy::accessory);
        table.setCurrentUid(me);
        table.setCurrentPid(99999);
    }

    void TearDown() override
    {
        model.reset();
        TempHomeTest::TearDown();
    }

    TaskModel &makeModel()
    {
        model = std::make_unique<TaskModel>(table, desktop);
        return *model;
    }

    void addApp(qint32 pid, const QString &name)
    {
        SimDesktop::App app;
        app.pid = pid;
        app.name = name;
        desktop.addApp(app);
    }

    Dispatch::ManualScheduler clock;
    SimProcessTable table;
    SimDesktop desktop;
    std::unique_ptr<TaskModel> model;
};

TEST_F(TaskSamplerTest, BuildsApplicationAndBackgroundTrees)
{
    table.add(proc(1, 0, "/sbin/launchd", 0));
    addApp(100, "Safari");
    table.add(proc(100, 1, "/Applications/Safari.app/Contents/MacOS/Safari"));
    table.add(proc(101, 100, "/usr/libexec/rootish", 0)); // another user's child of an app
    table.add(proc(102, 100, "/usr/libexec/helper"));     // system path inside an app tree
    addApp(110, "Code");
    table.add(proc(110, 100, "/Applications/Code.app/Contents/MacOS/Electron")); // app started by an app
    table.add(proc(111, 110, "/Applications/Code.app/Contents/Frameworks/Helper.app/Contents/MacOS/Helper"));
    table.add(proc(200, 1, "/Users/me/bin/server")); // launchd-parented chain
    table.add(proc(201, 200, "/Users/me/bin/worker"));
    table.add(proc(50, 1, "/usr/sbin/sshd"));
    table.add(proc(300, 50, "/Users/me/bin/shell")); // parent has a system path
    table.add(proc(400, 1, "/usr/libexec/agent"));   // never a background root
    Proc version = proc(600, 1, "/Users/me/.local/share/tool/versions/2.1.3");
    version.args = QStringList{"/Users/me/.local/bin/claude", "--resume"};
    table.add(version);
    Proc dev = proc(800, 1, "/usr/local/bin/node");
    dev.args = QStringList{"node", "/Users/me/site/server.js", "--port", "3000"};
    dev.cwd = "/Users/me/site";
    dev.ports = {3000, 9229};
    table.add(dev);
    Proc foreignRoot = proc(900, 1, "/opt/daemon", 0);
    table.add(foreignRoot);

    TaskModel &m = makeModel();
    m.sample();
    const ProcSnapshot &s = m.snapshot();

    ASSERT_EQ(ids(s.apps), (QList<qint32>{100, 110}));
    const ProcNode &safari = s.apps[0];
    EXPECT_EQ(safari.name, "Safari");
    EXPECT_EQ(safari.kind, ProcNode::Kind::makeApp());
    EXPECT_EQ(ids(safari.children), (QList<qint32>{101, 102, 110}));
    const ProcNode &foreignChild = safari.children[0];
    EXPECT_TRUE(foreignChild.isProtected);
    EXPECT_EQ(foreignChild.memory, 0u);
    EXPECT_TRUE(foreignChild.ports.isEmpty());
    EXPECT_EQ(foreignChild.name, "rootish"); // short read: the kernel's name
    EXPECT_EQ(safari.children[2].name, "Code");
    EXPECT_EQ(safari.children[2].children[0].kind,
              ProcNode::Kind::makeBundle("/Applications/Code.app/Contents/Frameworks/Helper.app"));
    // Own memory plus descendants (the foreign child reads as 0).
    EXPECT_EQ(safari.memory, 4u * 10 * 1048576);
    EXPECT_EQ(s.apps[1].name, "Code");

    ASSERT_EQ(ids(s.background), (QList<qint32>{200, 300, 600, 800}));
    EXPECT_EQ(ids(s.background[0].children), QList<qint32>{201});
    EXPECT_EQ(s.background[2].name, "claude");
    EXPECT_EQ(s.background[2].command, "/Users/me/.local/bin/claude --resume");
    EXPECT_EQ(s.background[0].command, std::nullopt);
    EXPECT_EQ(s.background[0].cwd, std::nullopt);

    const ProcNode &node = s.background[3];
    EXPECT_EQ(node.kind, ProcNode::Kind::makeDev(DevKind::node));
    EXPECT_EQ(node.name, "node server.js");
    EXPECT_EQ(node.project, "site");
    EXPECT_EQ(node.ports, (QList<quint16>{3000, 9229}));
    EXPECT_EQ(node.cwd, "/Users/me/site");

    // Everything of ours counts, shown or not; nothing measured yet.
    EXPECT_EQ(s.processCount, 11);
    EXPECT_EQ(s.totalCPU, 0);
    EXPECT_FALSE(m.canEnd(1));
    EXPECT_FALSE(m.canEnd(101));
    EXPECT_TRUE(m.canEnd(201));
}

TEST_F(TaskSamplerTest, CpuIsMeasuredFromTheSecondSampleAndSummedUpTheTree)
{
    table.add(proc(200, 1, "/Users/me/bin/server"));
    table.add(proc(201, 200, "/Users/me/bin/worker"));
    Proc other = proc(400, 1, "/usr/libexec/agent");
    table.add(other);
    TaskModel &m = makeModel();
    QSignalSpy published(&m, &TaskModel::snapshotChanged);
    m.sample();
    EXPECT_EQ(published.count(), 1);

    clock.advance(2);
    table.find(200)->cpuNanos += 500'000'000; // a quarter of a core over 2 s
    table.find(201)->cpuNanos += 1'000'000'000;
    m.sample();
    ASSERT_EQ(m.snapshot().background.size(), 1);
    EXPECT_DOUBLE_EQ(m.snapshot().background[0].cpu, 75.0);
    EXPECT_DOUBLE_EQ(m.snapshot().background[0].children[0].cpu, 50.0);
    EXPECT_DOUBLE_EQ(m.snapshot().totalCPU, 75.0);
    EXPECT_EQ(published.count(), 2);

    // Same again: the same figures, nothing published.
    clock.advance(2);
    table.find(200)->cpuNanos += 500'000'000;
    table.find(201)->cpuNanos += 1'000'000'000;
    m.sample();
    EXPECT_EQ(published.count(), 2);

    // Only the total moves (an unshown process): published.
    clock.advance(2);
    table.find(200)->cpuNanos += 500'000'000;
    table.find(201)->cpuNanos += 1'000'000'000;
    table.find(400)->cpuNanos += 20'000'000;
    m.sample();
    EXPECT_EQ(published.count(), 3);
    EXPECT_DOUBLE_EQ(m.snapshot().totalCPU, 76.0);

    // CPU time going backwards measures nothing.
    clock.advance(2);
    table.find(200)->cpuNanos = 0;
    m.sample();
    EXPECT_DOUBLE_EQ(m.snapshot().background[0].cpu, 0.0);
}

TEST_F(TaskSamplerTest, TreesStopAtFortyLevels)
{
    for (qint32 pid = 1000; pid <= 1040; ++pid)
        table.add(proc(pid, pid == 1000 ? 1 : pid - 1, "/Users/me/bin/level"));
    TaskModel &m = makeModel();
    m.sample();
    ASSERT_EQ(ids(m.snapshot().background), QList<qint32>{1000});
    EXPECT_EQ(m.snapshot().background[0].descendantCount(), 39);
    EXPECT_TRUE(m.node(1039).has_value());
    EXPECT_FALSE(m.node(1040).has_value());
}

TEST_F(TaskSamplerTest, ReusedPidGetsFreshDetailsAndIsNeverSignalled)
{
    table.add(proc(700, 1, "/Users/me/bin/first"));
    TaskModel &m = makeModel();
    m.sample();
    const quint64 seen = m.node(700)->start;
    EXPECT_EQ(m.node(700)->name, "first");

    // The pid is taken by another process; the model has not sampled since.
    Proc reused = proc(700, 1, "/Users/me/bin/second");
    reused.start = seen + 5;
    table.add(reused);
    m.endTask(700, seen);
    m.endTree(700, seen);
    EXPECT_TRUE(table.terminated().isEmpty());
    ASSERT_EQ(table.sentSignals().size(), 2);
    EXPECT_EQ(table.sentSignals()[0].result, ProcessTable::SignalResult::replaced);

    m.sample();
    EXPECT_EQ(m.node(700)->name, "second");
    // A request made with the old start time no longer matches what is shown.
    m.endTask(700, seen);
    EXPECT_EQ(table.sentSignals().size(), 2);
    m.endTask(700, seen + 5);
    EXPECT_EQ(table.terminated(), QList<qint32>{700});
}

TEST_F(TaskSamplerTest, UsedMemoryPublishesInTenMegabyteSteps)
{
    TaskModel &m = makeModel();
    QSignalSpy spy(&m, &TaskModel::usedMemoryChanged);
    table.setUsedMemory(8'209'999'999);
    m.sample();
    EXPECT_EQ(m.usedMemory(), 8'209'999'999u);
    table.setUsedMemory(8'200'000'000);
    m.sample();
    EXPECT_EQ(m.usedMemory(), 8'209'999'999u);
    table.setUsedMemory(8'210'000'000);
    m.sample();
    EXPECT_EQ(m.usedMemory(), 8'210'000'000u);
    EXPECT_EQ(spy.count(), 2);
}

TEST_F(TaskSamplerTest, PortsAndArgumentsAreReadSparingly)
{
    Proc root = proc(200, 1, "/Users/me/bin/server");
    root.ports = {8080};
    table.add(root);
    Proc child = proc(201, 200, "/Users/me/bin/worker");
    child.ports = {9000};
    table.add(child);
    Proc tool = proc(202, 200, "/usr/bin/python3");
    tool.args = QStringList{"python3", "-m", "http.server"};
    table.add(tool);
    TaskModel &m = makeModel();
    m.sample();
    clock.advance(5);
    m.sample();
    EXPECT_EQ(table.portReads(200), 1);
    EXPECT_EQ(table.portReads(201), 0); // neither a root nor a tool
    EXPECT_EQ(table.portReads(202), 1);
    EXPECT_EQ(table.argumentReads(202), 1);
    EXPECT_EQ(m.node(200)->ports, QList<quint16>{8080});
    EXPECT_TRUE(m.node(201)->ports.isEmpty());
    clock.advance(6);
    m.sample();
    EXPECT_EQ(table.portReads(200), 2);
    EXPECT_EQ(table.argumentReads(202), 1);
    EXPECT_EQ(m.node(202)->name, "python3 -m http.server");
}

TEST_F(TaskSamplerTest, UnreadableAndInvalidProcessesAreLeftOut)
{
    Proc gone = proc(200, 1, "/Users/me/bin/gone");
    gone.unreadable = true;
    table.add(gone);
    table.add(proc(0, 0, "/kernel"));
    table.add(proc(-5, 1, "/Users/me/bin/negative"));
    TaskModel &m = makeModel();
    m.sample();
    EXPECT_TRUE(m.snapshot().background.isEmpty());
    EXPECT_EQ(m.snapshot().processCount, 0);
    EXPECT_TRUE(m.lastRecords().empty());
}

TEST_F(TaskSamplerTest, ThisProgramIsAnApplicationWhileRegular)
{
    table.setCurrentPid(4242);
    table.add(proc(4242, 1, "/opt/Tessaran.app/Contents/MacOS/Tessaran"));
    TaskModel &m = makeModel();
    m.sample();
    ASSERT_EQ(ids(m.snapshot().background), QList<qint32>{4242});
    EXPECT_TRUE(m.snapshot().background[0].isProtected);
    // A window opens while sampling runs: no launch is reported, the next sample sees it.
    AppActivation::set(AppActivation::Policy::regular);
    m.sample();
    ASSERT_EQ(ids(m.snapshot().apps), QList<qint32>{4242});
    EXPECT_TRUE(m.snapshot().background.isEmpty());
    // The desktop knows no icon of this program's window: the row shows its mark all the same.
    const QImage icon = m.icon(m.snapshot().apps[0]);
    ASSERT_FALSE(icon.isNull());
    EXPECT_EQ(icon.size(), QSize(32, 32));
    AppActivation::set(AppActivation::Policy::accessory);
    m.sample();
    EXPECT_TRUE(m.snapshot().apps.isEmpty());
}

TEST_F(TaskSamplerTest, ProgramsFromMemoryFilesAndRemovedFilesAreNamedWell)
{
    Proc memfd = proc(700, 1, "/memfd:runner (deleted)");
    memfd.name = "runner-main";
    table.add(memfd);
    Proc removed = proc(701, 1, "/Users/me/bin/old-tool (deleted)");
    removed.name = "old-tool";
    table.add(removed);
    // The kernel names a program from a memory file after the file: its command line says more.
    Proc sealed = proc(702, 1, "/memfd:sealed-91173221a7ea (deleted)");
    sealed.name = "memfd:sealed-91";
    sealed.args = QStringList{"line_io_tools/binary_backend", "--uid", "0"};
    table.add(sealed);
    Proc bare = proc(703, 1, "/memfd:sealed-7 (deleted)");
    bare.name = "memfd:sealed-7";
    bare.args = QStringList{""};
    table.add(bare);
    TaskModel &m = makeModel();
    m.sample();
    ASSERT_EQ(ids(m.snapshot().background), (QList<qint32>{700, 701, 702, 703}));
    EXPECT_EQ(m.snapshot().background[0].name, "runner-main");
    EXPECT_EQ(m.snapshot().background[1].name, "old-tool");
    EXPECT_EQ(m.snapshot().background[2].name, "binary_backend");
    EXPECT_EQ(m.snapshot().background[3].name, "memfd:sealed-7")
        << "an empty command line keeps the kernel's name";
    // The print names them as the window does.
    const QStringList lines = m.printLines();
    const QStringList sealedLines = lines.filter(QRegularExpression("^proc\t702\t"));
    ASSERT_EQ(sealedLines.size(), 1) << lines.join('\n').toStdString();
    EXPECT_TRUE(sealedLines.first().endsWith("\tbinary_backend")) << sealedLines.first().toStdString();
    EXPECT_TRUE(lines.filter("memfd:sealed-91").isEmpty()) << lines.join('\n').toStdString();
}

} // namespace
