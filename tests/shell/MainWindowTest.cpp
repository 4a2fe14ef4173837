#include "shell/MainWindow.h"

#include "../support/ScopedLaunchArgs.h"
#include "../ui/UiFixture.h"
#include "ModuleCounts.h"
#include "mouse/MouseService.h"
#include "platform/AppActivation.h"
#include "platform/ToolPaths.h"
#include "shell/ContentView.h"
#include "shell/DetailView.h"
#include "shell/MenuBarContent.h"
#include "shell/ModuleList.h"
#include "shell/ModulePage.h"
#include "shell/ModuleServices.h"
#include "shell/OverviewPage.h"
#include "shell/Sidebar.h"
#include "shell/TessaranApp.h"
#include "taskmanager/TaskManagerTabState.h"
#include "taskmanager/TaskModel.h"

#include <QListWidget>
#include <QScrollBar>
#include <QSystemTrayIcon>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class MainWindowTest : public UiTest
{
protected:
    void TearDown() override
    {
        ModuleServices::shared().taskTab().setTab(TaskManagerTab::processes);
        ModuleServices::shared().tasks().setRunning(false);
        UiTest::TearDown();
    }
};

TEST_F(MainWindowTest, SidebarMirrorsTheSelectedPage)
{
    AppState &s = makeState();
    ContentView view(&s);
    view.resize(1100, 720);
    view.show();
    Sidebar *sidebar = view.sidebar();
    EXPECT_EQ(sidebar->selection(), QStringLiteral("overview"));
    EXPECT_NE(qobject_cast<OverviewPage *>(view.detail()->currentPage()), nullptr);

    // From outside (a menu item, "--select"): the highlight follows.
    s.setSelected(QStringLiteral("files"));
    EXPECT_EQ(sidebar->selection(), QStringLiteral("files"));
    auto *page = qobject_cast<ModulePage *>(view.detail()->currentPage());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->module().id, QStringLiteral("files"));

    // A click on a row sets the state.
    sidebar->list()->setCurrentItem(sidebar->itemFor(QStringLiteral("programs")));
    EXPECT_EQ(s.selected(), QStringLiteral("programs"));

    // A page id that matches nothing: empty detail, no row highlighted.
    s.setSelected(QStringLiteral("nosuchpage"));
    EXPECT_EQ(view.detail()->currentPage(), nullptr);
    EXPECT_TRUE(sidebar->selection().isEmpty());
}

TEST_F(MainWindowTest, UnknownPageStaysSelectedWhenTheWindowIsActivated)
{
    AppState &s = makeState();
    s.setSelected(QStringLiteral("bogus"));
    MainWindow window(&s);
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    window.resize(1100, 720);
    window.show();
    QApplication::setActiveWindow(&window);
    window.activateWindow();
    QListWidget *list = window.findChild<Sidebar *>()->list();
    list->setFocus(Qt::ActiveWindowFocusReason);
    QFocusEvent focusIn(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(list, &focusIn);
    QApplication::processEvents();
    EXPECT_EQ(s.selected(), QStringLiteral("bogus"));
    EXPECT_EQ(list->currentItem(), nullptr);
    EXPECT_TRUE(list->selectedItems().isEmpty());
    EXPECT_EQ(window.findChild<DetailView *>()->currentPage(), nullptr);

    // The keyboard still reaches the rows, and a row chosen then is the page.
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_NE(list->currentItem(), nullptr);
    EXPECT_NE(s.selected(), QStringLiteral("bogus"));
}

TEST_F(MainWindowTest, SidebarShowsEveryRowAtTheMinimumSize)
{
    AppState &s = makeState();
    MainWindow window(&s);
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    window.resize(MainWindow::minimumWindowSize());
    window.show();
    QApplication::processEvents();
    window.resize(MainWindow::minimumWindowSize());
    QApplication::processEvents();
    QListWidget *list = window.findChild<Sidebar *>()->list();
    EXPECT_FALSE(list->verticalScrollBar()->isVisible());
    const QListWidgetItem *last = list->item(list->count() - 1);
    EXPECT_LE(list->visualItemRect(last).bottom(), list->viewport()->height());
}

// Building a page never shows a window of its own: a part made visible before it has a parent
// is mapped as a top-level window, and a program looking for ours by its title finds that.
TEST_F(MainWindowTest, NoPageFlashesAWindowOfItsOwnWhileBuilt)
{
    struct ShownWindows : QObject {
        QStringList names;
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            auto *w = qobject_cast<QWidget *>(watched);
            if (event->type() == QEvent::Show && w && w->isWindow() && w->objectName() != QLatin1String("main"))
                names << QString::fromLatin1(w->metaObject()->className()) + QLatin1Char('#') + w->objectName();
            return false;
        }
    } shown;
    qApp->installEventFilter(&shown);
    AppState &s = makeState();
    MainWindow window(&s);
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    window.show();
    for (const ModuleDescriptor &module : ModuleList::all()) {
        s.setSelected(module.id);
        QApplication::processEvents();
    }
    qApp->removeEventFilter(&shown);
    EXPECT_TRUE(shown.names.isEmpty()) << shown.names.join(QLatin1Char(' ')).toStdString();
}

TEST_F(MainWindowTest, SidebarSectionsAndDots)
{
    AppState &s = makeState();
    ContentView view(&s);
    view.show();
    QStringList ids;
    QListWidget *list = view.sidebar()->list();
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->flags() != Qt::NoItemFlags)
            ids << list->item(i)->data(Qt::UserRole + 1).toString();
    // The overview, the ready modules, then the ones still to come.
    EXPECT_EQ(ids.size(), 1 + ModuleList::all().size());
    EXPECT_EQ(ids.first(), QStringLiteral("overview"));
    EXPECT_EQ(ids.mid(1 + moduleCounts().ready), moduleCounts().soon);
    EXPECT_EQ(view.findChild<StatusDot *>(QStringLiteral("dot.taskbar")), nullptr);
    auto *dot = view.findChild<StatusDot *>(QStringLiteral("dot.files"));
    ASSERT_NE(dot, nullptr);
    EXPECT_TRUE(dot->isOn());
    EXPECT_EQ(dot->toolTip(), QStringLiteral("Açık"));
    s.setModuleEnabled(QStringLiteral("files"), false);
    EXPECT_FALSE(dot->isOn());
    EXPECT_EQ(dot->toolTip(), QStringLiteral("Kapalı"));
}

TEST_F(MainWindowTest, SamplerRunsOnlyWhileTheProcessesTabIsOnScreen)
{
    AppState &s = makeState();
    TaskModel &tasks = ModuleServices::shared().tasks();
    ContentView view(&s);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    view.appear();
    EXPECT_TRUE(view.windowVisible());
    EXPECT_FALSE(tasks.running());

    s.setSelected(QStringLiteral("taskmgr"));
    EXPECT_TRUE(tasks.running());
    ModuleServices::shared().taskTab().setTab(TaskManagerTab::startup);
    EXPECT_FALSE(tasks.running());
    ModuleServices::shared().taskTab().setTab(TaskManagerTab::processes);
    EXPECT_TRUE(tasks.running());
    s.setModuleEnabled(QStringLiteral("taskmgr"), false);
    EXPECT_FALSE(tasks.running());
    s.setModuleEnabled(QStringLiteral("taskmgr"), true);
    EXPECT_TRUE(tasks.running());
    view.setWindowState(false, false);
    EXPECT_FALSE(tasks.running());
    EXPECT_FALSE(tasks.foreground());
    view.setWindowState(true, true);
    EXPECT_TRUE(tasks.running());
    EXPECT_TRUE(tasks.foreground());
    s.setSelected(QStringLiteral("overview"));
    EXPECT_FALSE(tasks.running());
    s.setSelected(QStringLiteral("taskmgr"));
    view.disappear();
    EXPECT_FALSE(tasks.running());
}

TEST_F(MainWindowTest, AssumeVisibleKeepsSamplingWhenHidden)
{
    const ScopedLaunchArgs launch({QStringLiteral("Tessaran"), QStringLiteral("--assume-visible")});
    AppState &s = makeState();
    TaskModel &tasks = ModuleServices::shared().tasks();
    ContentView view(&s);
    s.setSelected(QStringLiteral("taskmgr"));
    view.setWindowState(false, false);
    view.updateSampler(TaskManagerTab::processes);
    EXPECT_TRUE(tasks.running());
}

TEST_F(MainWindowTest, OpeningAndClosingSwitchesTheActivationPolicy)
{
    AppState &s = makeState();
    MainWindow::install(s);
    AppActivation::set(AppActivation::Policy::accessory);
    s.showMain(QStringLiteral("files"));
    QWidget *window = MainWindow::visibleMainWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Tessaran"));
    EXPECT_EQ(AppActivation::current(), AppActivation::Policy::regular);
    EXPECT_EQ(s.selected(), QStringLiteral("files"));
    EXPECT_TRUE(AppActivation::mainWindowVisible());

    // A second showMain brings the same window forward.
    s.showMain();
    int mains = 0;
    for (QWidget *w : QApplication::topLevelWidgets())
        mains += w->objectName() == QLatin1String("main") && w->isVisible();
    EXPECT_EQ(mains, 1);

    window->close();
    QApplication::processEvents();
    EXPECT_EQ(AppActivation::current(), AppActivation::Policy::accessory);
    EXPECT_EQ(MainWindow::visibleMainWindow(), nullptr);
    s.openMain = nullptr;
    s.presentMain = nullptr;
    AppActivation::setMainWindowVisibleQuery({});
}

TEST_F(MainWindowTest, LaunchSequenceCallsEveryHookInOrder)
{
    // Each step by the flags it acts on; "-" for the steps of every launch.
    const auto steps = TessaranApp::launchSteps();
    QStringList order;
    for (const auto &step : steps) {
        QStringList flags;
        for (const LaunchFlag *flag : step.flags)
            flags << flag->text();
        order << (flags.isEmpty() ? QStringLiteral("-") : flags.join(u' '));
        EXPECT_TRUE(step.run) << order.last().toStdString();
    }
    EXPECT_EQ(order,
              (QStringList{"--taskmgr-print", "-", "--env-print", "--perm-health-print", "--files-open",
                           "--files-selftest", "--files-keytest", "--files-search-print", "--alttab-demo",
                           "--programs-orphans-print --programs-selftest", "--programs-print", "--sdk-selftest",
                           "--startup-selftest", "--startup-print",
                           "--contextmenu-register-print --contextmenu-unregister", "--doctor-print"}));

    // The sequence is queued by the application object and runs at the next turn of the loop.
    TessaranApp app;
    QStringList ran;
    std::vector<TessaranApp::Step> recorded;
    for (qsizetype i = 0; i < order.size(); ++i)
        recorded.push_back({steps[size_t(i)].flags, [&ran, name = order.at(i)] { ran << name; }});
    app.setLaunchSteps(recorded);
    EXPECT_TRUE(ran.isEmpty());
    scheduler.runPending();
    EXPECT_EQ(ran, order);
}

// The tray icon waits for the main window's first paint (Qt's icon waits on the session bus, which
// held the window back); a window closed before it ever painted does not leave the run without one.
TEST_F(MainWindowTest, TheTrayIconComesOnceTheWindowHasPainted)
{
    AppState &s = makeState();
    enum class Then { paints, goesFirst, neverPaints };
    for (const Then then : {Then::paints, Then::goesFirst, Then::neverPaints}) {
        const int closedFirst = int(then);
        TessaranApp app;
        app.setLaunchSteps({});
        app.showScenes(s);
        QWidget *window = MainWindow::visibleMainWindow();
        ASSERT_NE(window, nullptr);
        scheduler.runPending();
        EXPECT_EQ(app.tray(), nullptr) << closedFirst;
        EXPECT_EQ(app.menuBar(), nullptr) << closedFirst;
        if (then == Then::goesFirst) {
            delete window;
        } else if (then == Then::neverPaints) {
            // Started minimised by the window manager, say: the icon comes a moment later.
            scheduler.advance(1.0);
            EXPECT_EQ(app.tray(), nullptr);
            scheduler.advance(1.5);
        } else {
            ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
            window->repaint();
            scheduler.runPending();
        }
        ASSERT_NE(app.tray(), nullptr) << closedFirst;
        EXPECT_EQ(app.tray()->contextMenu(), app.menuBar()->menu());
        if (then != Then::goesFirst)
            window->close();
        QApplication::processEvents();
    }
}

// A print or test flag counts only in the form its hook acts on: anything else starts the
// window as before, so a run never sits without a window and without an answer.
TEST_F(MainWindowTest, PrintRunsAreTheFlagsTheirHooksActOn)
{
    // The arguments, whether they make a print run, and whether it runs on a core application
    // (every print asked for needs neither display nor widgets).
    const std::tuple<QStringList, bool, bool> cases[] = {
        {{"T"}, false, false},
        {{"T", "--taskmgr-print"}, true, true},
        {{"T", "--doctor-print"}, true, true},
        {{"T", "--doctor-print=1"}, false, false},
        {{"T", "--perm-health-print"}, false, false},
        {{"T", "--perm-health-print", "/tmp/x"}, true, true},
        {{"T", "--files-search-print", "/tmp"}, false, false},
        {{"T", "--files-search-print", "/tmp", "*.txt"}, true, true},
        {{"T", "--files-search-print", "/tmp", "*.txt", "--taskmgr-print"}, true, true},
        {{"T", "--taskmgr-print", "--doctor-print"}, true, true},
        // Prints asked together run together.
        {{"T", "--doctor-print", "--startup-print"}, true, true},
        {{"T", "--env-print", "system"}, true, true},
        {{"T", "--env-print"}, false, false},
        {{"T", "--programs-print"}, true, true},
        {{"T", "--programs-orphans-print"}, true, true},
        {{"T", "--programs-selftest"}, true, true},
        {{"T", "--sdk-selftest"}, false, false},
        {{"T", "--sdk-selftest", "/tmp/s"}, true, true},
        {{"T", "--startup-selftest"}, true, true},
        {{"T", "--startup-print"}, true, true},
        {{"T", "--files-open", "/tmp"}, false, false},
        {{"T", "--select", "doctor"}, false, false},
    };
    const QByteArray display = qgetenv("DISPLAY");
    qunsetenv("DISPLAY");
    ScopedLaunchArgs launch({"T"});
    for (const auto &[args, printRun, corePrint] : cases) {
        launch.set(args);
        EXPECT_EQ(TessaranApp::isPrintRun(), printRun) << args.join(' ').toStdString();
        EXPECT_EQ(TessaranApp::isCorePrintRun(), corePrint) << args.join(' ').toStdString();
    }
    // With a display too: the prints that read the session's windows read them without widgets.
    qputenv("DISPLAY", ":97");
    const std::tuple<QStringList, bool> onDisplay[] = {
        {{"T", "--taskmgr-print"}, true},
        {{"T", "--desktop-print"}, true},
        {{"T", "--desktop-print", "--startup-print"}, true},
        {{"T", "--taskmgr-print", "--desktop", "sim"}, true},
        {{"T", "--files-search-print", "/tmp", "*.txt"}, true},
        {{"T", "--doctor-print"}, true},
        {{"T", "--env-print", "apps"}, true},
    };
    for (const auto &[args, corePrint] : onDisplay) {
        launch.set(args);
        EXPECT_TRUE(TessaranApp::isPrintRun()) << args.join(' ').toStdString();
        EXPECT_EQ(TessaranApp::isCorePrintRun(), corePrint) << args.join(' ').toStdString();
    }
    if (display.isNull())
        qunsetenv("DISPLAY");
    else
        qputenv("DISPLAY", display);

    // In a print run only the steps of the asked prints run: no services, no demos, no windows.
    launch.set({"T", "--select", "files", "--doctor-print"});
    TessaranApp app;
    QStringList ran;
    std::vector<TessaranApp::Step> steps;
    for (const auto &step : TessaranApp::launchSteps()) {
        const QString name = step.flags.empty() ? QStringLiteral("-") : step.flags.front()->text();
        steps.push_back({step.flags, [&ran, name] { ran << name; }});
    }
    app.setLaunchSteps(steps);
    scheduler.runPending();
    EXPECT_EQ(ran, (QStringList{"--doctor-print"}));
}

// "--tool-path" is in force before the main window is built: a page shown at once ("--select
// doctor") starts its first run with the stand-in tools, not the real ones.
TEST_F(MainWindowTest, ToolPathsApplyBeforeAnyPage)
{
    const ScopedLaunchArgs launch({"T", "--select", "doctor", "--tool-path", "brew=/opt/yerine/brew"});
    TessaranApp app;
    EXPECT_EQ(ToolPaths::path(QStringLiteral("brew")), QStringLiteral("/opt/yerine/brew"));
    ToolPaths::reset();
}

} // namespace

TEST_F(MainWindowTest, ApplySwitchesTheMouseServiceTheShellOwns)
{
    AppState &s = makeState();
    MouseService &mouse = ModuleServices::shared().mouse();
    QList<ModuleDescriptor> modules = s.modules();
    moduleIn(modules, ModuleIds::mouse).services.follow = ModuleList::find(ModuleIds::mouse)->services.follow;
    s.setModules(modules);
    EXPECT_FALSE(mouse.wanted());
    s.setModuleEnabled(QStringLiteral("mouse"), true);
    EXPECT_TRUE(mouse.wanted());
    s.setModuleEnabled(QStringLiteral("mouse"), false);
    EXPECT_FALSE(mouse.wanted());
    EXPECT_FALSE(mouse.tapActive());
}
