#include "taskmanager/views/TaskManagerContent.h"

#include "../../support/LookShots.h"
#include "../../support/PageAudit.h"
#include "../../support/TempHome.h"
#include "../../support/WindowShots.h"
#include "platform/AppActivation.h"
#include "platform/Defaults.h"
#include "platform/Dialogs.h"
#include "platform/Dispatch.h"
#include "platform/Pasteboard.h"
#include "platform/Workspace.h"
#include "platform/sim/SimDesktop.h"
#include "platform/sim/SimProcessTable.h"
#include "taskmanager/CPUScale.h"
#include "taskmanager/StartupStore.h"
#include "taskmanager/TaskModel.h"
#include "taskmanager/views/ProcCells.h"
#include "taskmanager/views/ProcTableModel.h"
#include "taskmanager/views/TaskManagerPage.h"
#include "ui/Appearance.h"
#include "ui/ScrollStyle.h"
#include "ui/StatTile.h"
#include "ui/SystemColor.h"

#include <QApplication>
#include <QDir>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPaintEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>

namespace {

using Proc = SimProcessTable::Proc;

Proc viewProc(qint32 pid, qint32 ppid, const QString &path, quint64 mb, quint32 uid = 501)
{
    Proc p;
    p.pid = pid;
    p.ppid = ppid;
    p.uid = uid;
    p.start = 5000 + quint64(pid);
    p.path = path;
    p.name = path.section(u'/', -1);
    p.memory = mb * 1048576;
    return p;
}

QStringList actionTexts(QMenu *menu)
{
    QStringList out;
    for (QAction *a : menu->actions())
        out << (a->isSeparator() ? QStringLiteral("—") : a->text() + (a->isEnabled() ? "" : " (kapalı)"));
    return out;
}

QAction *actionNamed(QMenu *menu, const QString &text)
{
    for (QAction *a : menu->actions())
        if (a->text() == text)
            return a;
    return nullptr;
}

class TaskManagerContentTest : public TempHomeTest
{
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        Dispatch::setMain(&clock);
        AppActivation::set(AppActivation::Policy::accessory);
        table.setCurrentPid(700);
        table.setPhysicalMemory(16ULL << 30);
        table.setUsedMemory(quint64(9.4 * (1ULL << 30)));
        table.setOnlineCPUs(10);
        SimDesktop::App editor;
        editor.pid = 100;
        editor.name = QStringLiteral("Editör");
        desktop.addApp(editor);
        table.add(viewProc(100, 1, "/Applications/Editor.app/Contents/MacOS/Editor", 300));
        Proc server = viewProc(101, 100, "/usr/local/bin/node", 80);
        server.args = QStringList{"node", "/Users/me/site/server.js"};
        server.cwd = QStringLiteral("/Users/me/site");
        server.ports = {3000, 5173, 8080, 9229};
        table.add(server);
        table.add(viewProc(102, 101, "/Users/me/bin/esbuild", 10));
        table.add(viewProc(412, 1, "/Users/me/bin/worker", 50));
        table.add(viewProc(700, 1, "/opt/Tessaran.app/Contents/MacOS/Tessaran", 90));
        model = std::make_unique<TaskModel>(table, desktop);
        model->sample();
        content = std::make_unique<TaskManagerContent>(*model, workspace, dialogs, Pasteboard::general(),
                                                       Defaults::standard());
        content->resize(900, 600);
    }

    void TearDown() override
    {
        content.reset();
        model.reset();
        TempHomeTest::TearDown();
    }

    QPushButton *button(const char *name) { return content->findChild<QPushButton *>(name); }
    QWidget *widget(const char *name) { return content->findChild<QWidget *>(name); }

    Dispatch::ManualScheduler clock;
    ScriptedDialogs dialogs;
    Workspace workspace;
    SimProcessTable table;
    SimDesktop desktop;
    StartupStore startup{workspace, desktop, table};
    std::unique_ptr<TaskModel> model;
    std::unique_ptr<TaskManagerContent> content;
};

TEST_F(TaskManagerContentTest, TilesFollowTheModel)
{
    auto *memory = content->findChild<StatTile *>("memoryTile");
    auto *cpu = content->findChild<StatTile *>("cpuTile");
    auto *count = content->findChild<StatTile *>("countTile");
    EXPECT_EQ(memory->value(), "9.4 GB / 16.0 GB");
    EXPECT_EQ(count->value(), "1 · 5");
    EXPECT_EQ(count->detail(), "Sayfa açıkken ölçülür");
    EXPECT_EQ(cpu->title(), "İşlemci kullanımı");
}

// The processes table's headers lead, as the startup table's do ("Ad" included).
TEST_F(TaskManagerContentTest, HeadersLeadLikeTheStartupTable)
{
    QHeaderView *header = content->table()->horizontalHeader();
    for (int section = 0; section < header->count(); ++section) {
        const QVariant own = header->model()->headerData(section, Qt::Horizontal, Qt::TextAlignmentRole);
        const int alignment = own.isValid() ? own.toInt() : int(header->defaultAlignment());
        EXPECT_EQ(alignment, int(Qt::AlignLeft | Qt::AlignVCenter))
            << header->model()->headerData(section, Qt::Horizontal).toString().toStdString();
    }
}

// Each column keeps its own least width (name 160, memory 110, ports 64), and dragging one wider
// never squeezes the name column under its least.
TEST_F(TaskManagerContentTest, ColumnsKeepTheirLeastWidths)
{
    content->show();
    QHeaderView *header = content->table()->horizontalHeader();
    header->resizeSection(3, 20);
    EXPECT_EQ(header->sectionSize(3), 110);
    header->resizeSection(4, 10);
    EXPECT_EQ(header->sectionSize(4), 64);
    header->resizeSection(2, 2000);
    QApplication::processEvents();
    EXPECT_GE(header->sectionSize(0), 160) << header->sectionSize(2);
    EXPECT_GE(content->table()->minimumWidth(), 160 + 44 + 44 + 110 + 64);
}

TEST_F(TaskManagerContentTest, ActionBarFollowsTheSelection)
{
    content->show();
    EXPECT_FALSE(widget("actionHint")->isHidden());
    EXPECT_FALSE(button("endTaskButton")->isEnabled());
    EXPECT_TRUE(button("endTreeButton")->isHidden());

    content->setSelection(QStringLiteral("g:apps"));
    EXPECT_FALSE(widget("actionHint")->isHidden());

    content->setSelection(QStringLiteral("p412"));
    EXPECT_TRUE(widget("actionHint")->isHidden());
    EXPECT_EQ(content->findChild<QLabel *>("actionDetail")->property("fullText").toString(), "PID 412");
    EXPECT_TRUE(button("endTaskButton")->isEnabled());
    EXPECT_TRUE(button("endTreeButton")->isHidden());

    content->rowState().toggle("p100");
    content->refresh();
    content->setSelection(QStringLiteral("p101"));
    EXPECT_FALSE(button("endTreeButton")->isHidden());
    EXPECT_EQ(content->findChild<QLabel *>("actionDetail")->property("fullText").toString(),
              "node /Users/me/site/server.js");

    // Our own process: protected.
    content->setSelection(QStringLiteral("p700"));
    EXPECT_FALSE(button("endTaskButton")->isEnabled());

    // A new snapshot keeps the selection, updating rows in place.
    table.find(412)->memory += 100 * 1048576;
    clock.advance(2);
    content->setSelection(QStringLiteral("p412"));
    model->sample();
    EXPECT_EQ(content->selection(), "p412");
    EXPECT_TRUE(content->table()->selectionModel()->isRowSelected(
        content->table()->selectionModel()->currentIndex().row(), {}));
}

// A search that finds nothing says so over the table, and only then; the action bar's buttons
// are the kit's, with its padding around their titles.
TEST_F(TaskManagerContentTest, NoMatchSaysSoAndTheButtonsAreTheKits)
{
    content->show();
    const struct
    {
        const char *query;
        const char *overlay;
    } cases[] = {
        {"hiçbir süreçte olmayan", "Aramayla eşleşen süreç yok"}, {"node", ""}, {"   ", ""}, {"", ""}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.query);
        content->rowState().query = QString::fromUtf8(c.query);
        content->refresh();
        EXPECT_EQ(content->overlayText(), QString::fromUtf8(c.overlay));
        if (*c.overlay) {
            EXPECT_EQ(content->tableModel()->rowCount(), 0);
            const auto *overlay = content->findChild<QWidget *>("processOverlay");
            ASSERT_TRUE(overlay);
            EXPECT_TRUE(content->table()->rect().contains(overlay->geometry()));
            content->grab().save(WindowShots::path(QStringLiteral("processes-no-match.png")));
        }
    }
    for (const char *name : {"endTaskButton", "endTreeButton"}) {
        SCOPED_TRACE(name);
        QPushButton *b = button(name);
        EXPECT_EQ(b->property("kitStyle").toString(), "standard");
        EXPECT_GE(b->sizeHint().width(), QFontMetrics(b->font()).horizontalAdvance(b->text()) + 20);
    }
}

TEST_F(TaskManagerContentTest, ContextMenusPerRow)
{
    std::unique_ptr<QMenu> group(content->buildContextMenu("g:apps", nullptr));
    EXPECT_TRUE(group->isEmpty());
    std::unique_ptr<QMenu> gone(content->buildContextMenu("p999", nullptr));
    EXPECT_TRUE(gone->isEmpty());

    std::unique_ptr<QMenu> plain(content->buildContextMenu("p412", nullptr));
    EXPECT_EQ(actionTexts(plain.get()), (QStringList{"Görevi Sonlandır", "—", "PID'i Kopyala"}));

    std::unique_ptr<QMenu> own(content->buildContextMenu("p700", nullptr));
    EXPECT_EQ(actionTexts(own.get()), (QStringList{"Görevi Sonlandır (kapalı)", "—", "PID'i Kopyala"}));

    std::unique_ptr<QMenu> server(content->buildContextMenu("p101", nullptr));
    EXPECT_EQ(actionTexts(server.get()),
              (QStringList{"Görevi Sonlandır", "Süreç Ağacını Sonlandır…", "—", "Komutu Kopyala",
                           "Klasörü Dosya Yöneticisinde Göster", "localhost:3000 Adresini Aç",
                           "localhost:5173 Adresini Aç", "localhost:8080 Adresini Aç", "PID'i Kopyala"}));

    actionNamed(server.get(), "Komutu Kopyala")->trigger();
    EXPECT_EQ(Pasteboard::general().string(), "node /Users/me/site/server.js");
    actionNamed(server.get(), "PID'i Kopyala")->trigger();
    EXPECT_EQ(Pasteboard::general().string(), "101");

    QStringList opened;
    workspace.setSchemeHandler(QStringLiteral("http"), [&opened](const QString &url, bool) {
        opened << url;
        return std::optional<FileSystem::Error>();
    });
    actionNamed(server.get(), "localhost:5173 Adresini Aç")->trigger();
    EXPECT_EQ(opened, QStringList{"http://localhost:5173"});

    const PortCell ports = PortCell::make(model->node(101)->ports);
    EXPECT_EQ(ports.text, "3000, 5173, 8080…");
    EXPECT_EQ(ports.toolTip, ":3000 :5173 :8080 :9229");
    EXPECT_EQ(PortCell::make({3000, 8080}).text, "3000, 8080");
}

TEST_F(TaskManagerContentTest, TreeConfirmationEndsOnlyTheTreeItNamed)
{
    const ProcNode editor = *model->node(100);
    EXPECT_EQ(TaskManagerContent::treeTitle(editor), "“Editör” ve 2 alt süreci sonlandırılsın mı?");

    dialogs.queueAlertAnswer(TaskManagerContent::TreeAnswer::cancel);
    content->requestTree(editor);
    EXPECT_TRUE(dialogs.alerts().isEmpty()); // asked on the next turn
    clock.runPending();
    ASSERT_EQ(dialogs.alerts().size(), 1);
    EXPECT_EQ(dialogs.alerts()[0].buttons, (QStringList{"Süreç Ağacını Sonlandır", "Vazgeç"}));
    EXPECT_EQ(dialogs.alerts()[0].informativeText,
              "Kaydedilmemiş işler kaybolabilir. Korumalı süreçlere dokunulmaz.");
    EXPECT_FALSE(content->pendingTree());
    EXPECT_TRUE(table.sentSignals().isEmpty());

    // The worker's pid is taken by another process while the question is open.
    const ProcNode worker = *model->node(412);
    dialogs.queueAlertAnswer(TaskManagerContent::TreeAnswer::endTree);
    content->requestTree(worker);
    Proc reused = viewProc(412, 1, "/Users/me/bin/newcomer", 5);
    reused.start = 999999;
    table.add(reused);
    model->sample();
    clock.runPending();
    EXPECT_TRUE(table.terminated().isEmpty());

    dialogs.queueAlertAnswer(TaskManagerContent::TreeAnswer::endTree);
    content->requestTree(*model->node(100));
    clock.runPending();
    EXPECT_EQ(table.terminated(), (QList<qint32>{102, 101}));
    EXPECT_FALSE(desktop.app(100)); // the application was asked to quit
}

// Against the whole machine a process's share is divided by the processors of the table the page
// samples, not by those of the machine the program runs on.
TEST_F(TaskManagerContentTest, WholeMachineShareDividesByTheSampledTablesProcessors)
{
    for (const int cpus : {3, 64}) {
        table.setOnlineCPUs(cpus);
        TaskModel tasks(table, desktop);
        ProcTableModel rows(tasks, Defaults::standard());
        ProcRow busy;
        busy.id = busy.title = QStringLiteral("busy");
        busy.cpu = 150;
        rows.setRows({busy});
        const int cpuColumn = int(ProcTableModel::columnTitles().indexOf(QStringLiteral("İşlemci")));
        ASSERT_GE(cpuColumn, 0) << ProcTableModel::columnTitles().join(',').toStdString();
        EXPECT_EQ(rows.data(rows.index(0, cpuColumn), Qt::DisplayRole).toString(), formatPercent(150.0 / cpus))
            << cpus;
    }
}

// Between samples rows go, come and change places without a reset: the view keeps its rows and
// anything that points at a row (selection, current row) follows it.
TEST_F(TaskManagerContentTest, RowsChangeInPlace)
{
    ProcTableModel table(*model, Defaults::standard());
    auto row = [](const char *id, double cpu = 0) {
        ProcRow r;
        r.id = QString::fromLatin1(id);
        r.title = r.id;
        r.cpu = cpu;
        return r;
    };
    auto ids = [&table] {
        QStringList out;
        for (const ProcRow &r : table.rows())
            out << r.id;
        return out;
    };
    table.setRows({row("a"), row("b"), row("c"), row("d"), row("f")});
    const QPersistentModelIndex c = table.index(2, 3);
    const QPersistentModelIndex a = table.index(0, 0);
    int resets = 0, removed = 0, inserted = 0, changed = 0;
    QObject::connect(&table, &QAbstractItemModel::modelReset, [&] { ++resets; });
    QObject::connect(&table, &QAbstractItemModel::rowsRemoved,
                     [&](const QModelIndex &, int first, int last) { removed += last - first + 1; });
    QObject::connect(&table, &QAbstractItemModel::rowsInserted,
                     [&](const QModelIndex &, int first, int last) { inserted += last - first + 1; });
    QObject::connect(&table, &QAbstractItemModel::dataChanged, [&] { ++changed; });

    // "a" and "f" end, "e" and "g" start, "c" climbs above "b" with a new CPU figure.
    EXPECT_FALSE(table.setRows({row("c", 5), row("e"), row("b"), row("g"), row("d")}));
    EXPECT_EQ(ids(), (QStringList{"c", "e", "b", "g", "d"}));
    EXPECT_EQ(resets, 0);
    EXPECT_EQ(removed, 2);
    EXPECT_EQ(inserted, 2);
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(c.row(), 0);
    EXPECT_EQ(c.column(), 3);
    EXPECT_FALSE(a.isValid());
    EXPECT_EQ(table.rows().at(0).cpu, 5);

    // A new memory figure alone repaints the memory cell alone.
    QList<std::pair<QModelIndex, QModelIndex>> announced;
    QObject::connect(&table, &QAbstractItemModel::dataChanged,
                     [&](const QModelIndex &from, const QModelIndex &to) { announced.append({from, to}); });
    QList<ProcRow> next = table.rows();
    next[4].memory = 1 << 20;
    EXPECT_FALSE(table.setRows(next));
    ASSERT_EQ(announced.size(), 1);
    EXPECT_EQ(announced.first().first, table.index(4, 4));
    EXPECT_EQ(announced.first().second, table.index(4, 4));

    // Everything new, or nothing at all: still in place.
    EXPECT_FALSE(table.setRows({row("x"), row("y")}));
    EXPECT_EQ(ids(), (QStringList{"x", "y"}));
    EXPECT_FALSE(table.setRows({}));
    EXPECT_EQ(table.rowCount(), 0);
    // A list that names a row twice can only be shown by a reset.
    EXPECT_TRUE(table.setRows({row("x"), row("x")}));
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(ids(), (QStringList{"x", "x"}));
}

// What each sample repaints. The table is open with more rows than fit; only what shows something
// new may paint again: a changed figure its own cell, a row that came, went or moved the rows
// whose place now shows another process, never the whole table, its header or the tiles.
class TaskManagerRepaintTest : public TaskManagerContentTest
{
protected:
    void SetUp() override
    {
        TaskManagerContentTest::SetUp();
        for (qint32 pid = 1000; pid < 1040; ++pid)
            table.add(viewProc(pid, 1, QStringLiteral("/Users/me/bin/job%1").arg(pid), 200 - quint64(pid - 1000) * 4));
        model->sample();
        content->show();
        content->activateWindow();
        settle();
        for (QWidget *w : {content->table()->viewport(), header(),
                           static_cast<QWidget *>(content->table()->verticalScrollBar()),
                           content->findChild<QWidget *>("memoryTile"), content->findChild<QWidget *>("countTile")})
            w->installEventFilter(&recorder);
    }

    void settle()
    {
        for (int i = 0; i < 4; ++i)
            QApplication::processEvents();
    }

    QWidget *header() const { return content->table()->horizontalHeader()->viewport(); }

    // A new sample of the fake table; the paints it caused.
    void sampleAndSettle()
    {
        recorder.painted.clear();
        clock.advance(2);
        model->sample();
        settle();
    }

    // Rows of the viewport the paints touched, by row number.
    QSet<int> paintedRows() const
    {
        QSet<int> rows;
        QTableView *view = content->table();
        const QRegion region = recorder.painted.value(view->viewport());
        for (const QRect &r : region)
            for (int y = r.top(); y <= r.bottom(); y += view->verticalHeader()->defaultSectionSize() / 2)
                if (const int row = view->rowAt(y); row >= 0)
                    rows.insert(row);
        return rows;
    }

    ProcTableModel *rows() const { return qobject_cast<ProcTableModel *>(content->table()->model()); }

    int rowOf(const QString &id) const
    {
        for (int r = 0; r < int(rows()->rows().size()); ++r)
            if (rows()->rows().at(r).id == id)
                return r;
        return -1;
    }
    int rowOf(qint32 pid) const { return rowOf(QStringLiteral("p%1").arg(pid)); }

    struct Recorder : QObject
    {
        QHash<QObject *, QRegion> painted;
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            if (event->type() == QEvent::Paint)
                painted[watched] += static_cast<QPaintEvent *>(event)->region();
            return false;
        }
    } recorder;
};

TEST_F(TaskManagerRepaintTest, ASampleRepaintsOnlyWhatItChanged)
{
    QTableView *view = content->table();
    const int lastShown = view->rowAt(view->viewport()->height() - 1);
    ASSERT_GT(lastShown, 5);
    ASSERT_LT(lastShown, rows()->rowCount() - 3); // some rows lie below the view

    // Nothing new: nothing paints.
    sampleAndSettle();
    EXPECT_TRUE(recorder.painted.isEmpty()) << recorder.painted.size();

    // One figure: its cell, and the group row that adds it up.
    table.find(1003)->memory += 1048576;
    sampleAndSettle();
    EXPECT_EQ(paintedRows(), (QSet<int>{rowOf(1003), rowOf(QStringLiteral("g:bg"))}));
    const QRect memoryCell = view->visualRect(rows()->index(rowOf(1003), 4));
    EXPECT_TRUE(memoryCell.contains(recorder.painted.value(view->viewport()).boundingRect().bottomRight()));
    EXPECT_FALSE(recorder.painted.contains(header()));
    EXPECT_FALSE(recorder.painted.contains(content->findChild<QWidget *>("countTile")));

    // A process starts and one ends below the view: no row in view shows anything else.
    table.add(viewProc(2000, 1, QStringLiteral("/Users/me/bin/late"), 1));
    table.remove(1039);
    sampleAndSettle();
    const int group = rowOf(QStringLiteral("g:bg"));
    EXPECT_EQ(paintedRows(), QSet<int>{group});
    EXPECT_FALSE(recorder.painted.contains(header()));

    // Two neighbours trade places: their two rows repaint, the others stay.
    table.find(1005)->memory += 5 * 1048576;
    sampleAndSettle();
    const int upper = rowOf(1005);
    EXPECT_EQ(rowOf(1004), upper + 1);
    EXPECT_EQ(paintedRows(), (QSet<int>{group, upper, upper + 1}));
    EXPECT_FALSE(recorder.painted.contains(header()));
}

// The table's bars repaint whenever rows come or go; a style sheet's bar fills its whole length at
// each, which the painter splits across threads and waits for. They are drawn by a style instead.
TEST_F(TaskManagerRepaintTest, TheTablesBarsAreDrawnWithoutAStyleSheet)
{
    for (QScrollBar *bar : {content->table()->verticalScrollBar(), content->table()->horizontalScrollBar()}) {
        EXPECT_TRUE(bar->styleSheet().isEmpty()) << bar->orientation();
        EXPECT_TRUE(bar->property(ScrollStyle::kitBarProperty).toBool()) << bar->orientation();
    }
    EXPECT_TRUE(content->table()->verticalScrollBar()->isVisible());
}

TEST(ProcCellsTest, CpuCellsAndBars)
{
    const struct
    {
        double cpu;
        bool perCore;
        double fraction;
        bool orange;
    } cases[] = {
        {200, false, 0.25, false}, {480, false, 0.60, true}, {480, true, 4.80, true},
        {5000, false, 1.0, true},  {0, false, 0, false},
    };
    for (const auto &c : cases) {
        const CpuCell cell = CpuCell::make(c.cpu, c.perCore, 8);
        EXPECT_DOUBLE_EQ(cell.fraction, c.fraction) << c.cpu;
        EXPECT_EQ(cell.tint, c.orange ? SystemColor::orange() : SystemColor::green()) << c.cpu;
    }
    EXPECT_EQ(UsageBar::fillWidth(0), 3);
    EXPECT_EQ(UsageBar::fillWidth(0.04), 3);
    EXPECT_EQ(UsageBar::fillWidth(0.5), 25);
    EXPECT_EQ(UsageBar::fillWidth(1.7), 50);
    EXPECT_EQ(UsageBar::fillWidth(std::nan("")), 3);

    NameCell a;
    a.id = "p1";
    a.depth = 3;
    NameCell b = a;
    b.isGroup = true;
    b.toggle = [] {};
    EXPECT_EQ(a, b);
    EXPECT_EQ(a.indent(), 32);
    b.isExpanded = true;
    EXPECT_FALSE(a == b);

    // The protection mark follows the title, not the column's far edge; a long title gives way to it.
    NameCell shown;
    shown.title = "init";
    shown.isProtected = true;
    const QFont font;
    const QRectF cell(0, 0, 400, 22);
    const qreal titleEnd =
        shown.chevronRect(cell).right() + 6 + 16 + 6 + QFontMetricsF(font).horizontalAdvance(shown.title);
    EXPECT_NEAR(shown.lockRect(cell, font).left(), titleEnd + 6, 1);
    shown.project = "site";
    EXPECT_GT(shown.lockRect(cell, font).left(), titleEnd + 6 + 6);
    shown.title = QString(200, u'x');
    EXPECT_LE(shown.lockRect(cell, font).right(), cell.right() - 4);
}

TEST(TaskManagerTabTest, InitialTabFromTheLaunchArguments)
{
    const struct
    {
        QStringList args;
        TaskManagerTab tab;
    } cases[] = {
        {{"T", "--taskmgr-tab", "startup"}, TaskManagerTab::startup},
        {{"T", "--taskmgr-tab", "processes"}, TaskManagerTab::processes},
        {{"T", "--taskmgr-tab", "Startup"}, TaskManagerTab::processes},
        {{"T", "--taskmgr-tab", "foo"}, TaskManagerTab::processes},
        {{"T", "--taskmgr-tab"}, TaskManagerTab::processes},
        {{"T", "--taskmgr-tab", "processes", "--taskmgr-tab", "startup"}, TaskManagerTab::processes},
        {{"T", "--taskmgr-tab", "startup", "--taskmgr-tab", "processes"}, TaskManagerTab::startup},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TaskManagerTabState::initialTab(c.args), c.tab) << c.args.join(' ').toStdString();
}

TEST_F(TaskManagerContentTest, PageSwitchesTabsThroughTheSharedState)
{
    TaskManagerTabState state;
    TaskManagerPage page(*model, startup, state, workspace, dialogs, desktop, Pasteboard::general(),
                         Defaults::standard());
    EXPECT_TRUE(qobject_cast<TaskManagerContent *>(page.currentContent()));
    page.findChild<QPushButton *>("tab_startup")->click();
    EXPECT_EQ(state.tab(), TaskManagerTab::startup);
    EXPECT_FALSE(qobject_cast<TaskManagerContent *>(page.currentContent()));
    EXPECT_EQ(page.findChild<QPushButton *>("tab_processes")->text(), "İşlemler");
    state.setTab(TaskManagerTab::processes);
    EXPECT_TRUE(qobject_cast<TaskManagerContent *>(page.currentContent()));
    EXPECT_TRUE(page.findChild<QPushButton *>("tab_processes")->isChecked());
}

// Light and dark, two rows open and one selected: the page fits, and the picture saved for a
// person to look at shows more than one flat colour.
TEST_F(TaskManagerContentTest, Screenshots)
{
    LookShots::eachLook([&](Appearance::Mode mode) {
        TaskManagerTabState state;
        TaskManagerPage page(*model, startup, state, workspace, dialogs, desktop, Pasteboard::general(),
                             Defaults::standard());
        page.resize(860, 620);
        auto *tab = qobject_cast<TaskManagerContent *>(page.currentContent());
        tab->rowState().toggle("p100");
        tab->rowState().toggle("p101");
        tab->refresh();
        tab->setSelection(QStringLiteral("p101"));
        page.setAutoFillBackground(true);
        page.show();
        const QString name = mode == Appearance::Mode::light ? "taskmgr-light" : "taskmgr-dark";
        const QImage shot = page.grab().toImage();
        WindowShots::expectDrawn(shot, QSize(860, 620), name);
        PageAudit::expectFits(page, name);
        shot.save(WindowShots::path(name + ".png"));
    });
}

} // namespace
