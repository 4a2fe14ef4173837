#include "../../shell/LoggedModules.h"
#include "../../support/LookShots.h"
#include "../../support/PageAudit.h"
#include "../../support/ScrollAudit.h"
#include "../../support/SimApps.h"
#include "../../support/TempHome.h"
#include "../../support/WindowShots.h"
#include "app/AppState.h"
#include "app/HotKeys.h"
#include "app/ShortcutStore.h"
#include "permissions/PermissionHealth.h"
#include "platform/AccessibilityTrust.h"
#include "platform/Defaults.h"
#include "platform/DesktopEntry.h"
#include "platform/Dialogs.h"
#include "platform/Dispatch.h"
#include "platform/KeyCodes.h"
#include "platform/SystemSettings.h"
#include "platform/SystemVersion.h"
#include "platform/Workspace.h"
#include "platform/sim/SimDesktop.h"
#include "platform/sim/SimEventTaps.h"
#include "platform/sim/SimHotKeyRegistrar.h"
#include "platform/sim/SimProcessTable.h"
#include "quitonclose/RedQuitPrefs.h"
#include "quitonclose/RedQuitService.h"
#include "quitonclose/views/RedQuitContent.h"
#include "shared/AppIdentity.h"
#include "shell/MainWindow.h"
#include "shell/PageSwitch.h"
#include "snapping/SystemTiling.h"
#include "snapping/SnapAction.h"
#include "snapping/SnapService.h"
#include "snapping/views/SnapContent.h"
#include "snapping/views/SnapMiniPreview.h"
#include "snapping/views/SnapTile.h"
#include "ui/Appearance.h"
#include "ui/ConflictNotice.h"
#include "ui/KitLabel.h"
#include "ui/SwitchToggle.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMap>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <climits>
#include <gtest/gtest.h>
#include <memory>

namespace {

constexpr quint32 kSnapPagesCtrlOpt = ModifierMask::control | ModifierMask::option;

constexpr qint32 kPageOwnPid = 42;
constexpr qint32 kPageEditorPid = 500;

bool pageIsTeal(const QColor &c)
{
    return c.alpha() > 150 && c.green() > c.red() + 40 && c.blue() > c.red() + 40;
}

// The miniature of an action painted on a transparent W × H image.
QImage pageMiniature(SnapAction action, int width = 200, int height = 70)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    SnapMiniPreview::paint(painter, QSizeF(width, height), action, 1);
    painter.end();
    return image;
}

// Records what the page asks the desktop to open or start.
class SnapRecordingWorkspace : public Workspace
{
public:
    void open(const QStringList &paths, const QString &, OpenCompletion) override { opened << paths; }
    std::optional<QString> launch(const QStringList &argv) override
    {
        launched << argv.join(u' ');
        return std::nullopt;
    }
    QStringList opened;
    QStringList launched;
};

// What Openbox with its edge warp on (as installed) makes the snapping page say.
std::optional<SystemTiling::Competitor> openboxWithEdgeWarp()
{
    KnownWindowManager::Places sources;
    sources.name = QStringLiteral("Openbox");
    sources.desktops = 4;
    sources.configHome = QDir::homePath() + QStringLiteral("/.config");
    QDir().mkpath(sources.configHome + QStringLiteral("/openbox"));
    QFile rc(sources.configHome + QStringLiteral("/openbox/rc.xml"));
    if (!rc.open(QIODevice::WriteOnly))
        return std::nullopt;
    rc.write("<?xml version=\"1.0\"?>\n<openbox_config xmlns=\"http://openbox.org/3.4/rc\">\n"
             "  <desktops><number>4</number></desktops>\n"
             "  <mouse><screenEdgeWarpTime>400</screenEdgeWarpTime></mouse>\n</openbox_config>\n");
    rc.close();
    return SystemTiling::competitor(sources);
}

void pageScreenshot(QWidget &widget, const QString &name)
{
    const QByteArray dir = qgetenv("TESSARAN_SCREENSHOTS");
    if (dir.isEmpty())
        return;
    QCoreApplication::processEvents();
    widget.grab().save(QString::fromLocal8Bit(dir) + u'/' + name + QStringLiteral(".png"));
}

} // namespace

// The snapping page in a world of one display with an editor window; this program is in front.
class SnapPageTest : public TempHomeTest
{
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        Dispatch::setMain(&clock);
        Desktop::setShared(&sim);
        SystemSettings::reset();
        sim.setOwnPid(kPageOwnPid);
        taps.setOwnPid(kPageOwnPid);
        sim.addScreen(QRectF(0, 0, 1440, 900), QRectF(0, 0, 1440, 875));
        addApp(kPageOwnPid, QStringLiteral("Tessaran"), QStringLiteral("com.zelvantoria.quorrendel"));
        addApp(kPageEditorPid, QStringLiteral("Editor"), QStringLiteral("com.example.editor"));
        SimDesktop::Window w;
        w.pid = kPageEditorPid;
        w.frame = QRectF(100, 100, 800, 600);
        window = sim.addWindow(w);
        sim.focusWindow(window);
        defaults = std::make_unique<Defaults>(QStringLiteral("test.snap.page"));
        hotKeys = std::make_unique<HotKeys>(registrar);
        ShortcutStore::setModuleShortcuts(SnapActions::moduleShortcuts());
        shortcuts = std::make_unique<ShortcutStore>(*defaults, *hotKeys);
        state = std::make_unique<AppState>(*shortcuts);
        // Every service call does nothing but quit-on-close's, which reaches this test's service.
        QStringList ignored;
        QList<ModuleDescriptor> modules = loggedModules(ignored);
        for (ModuleDescriptor &m : modules)
            m.services = {.firstHotKey = m.services.firstHotKey};
        moduleIn(modules, ModuleIds::redQuit).services.follow = [this](bool on) {
            if (quit)
                quit->setEnabled(on);
        };
        state->setModules(modules);
        SnapService::Environment env;
        env.isTrusted = [] { return true; };
        env.prompt = [] {};
        snap = std::make_unique<SnapService>(sim, taps, *defaults, env);
    }
    void TearDown() override
    {
        SystemTiling::setForTests(nullptr);
        snapPage.reset();
        quitPage.reset();
        quit.reset();
        snap.reset();
        state.reset();
        Desktop::setShared(nullptr);
        Dispatch::setMain(nullptr);
        SystemVersion::reset();
        SystemSettings::reset();
        Appearance::apply(Appearance::Mode::light);
        TempHomeTest::TearDown();
    }
    void addApp(qint32 pid, const QString &name, const std::optional<QString> &bundleID)
    {
        sim.addApp(simApp(pid, name, bundleID));
    }
    SnapContent &openSnap()
    {
        snapPage = std::make_unique<SnapContent>(*snap, *shortcuts, dialogs, health, workspace, sim, processes);
        QObject::connect(state.get(), &AppState::enabledChanged, snapPage.get(), &SnapContent::refreshShortcuts);
        snapPage->resize(900, 1400);
        snapPage->show();
        QCoreApplication::processEvents();
        return *snapPage;
    }
    RedQuitContent &openQuit()
    {
        if (!quit) {
            RedQuitService::Environment env;
            env.dryRun = true;
            env.writeError = [](const QByteArray &) {};
            quit = std::make_unique<RedQuitService>(sim, taps, *defaults, env);
        }
        quitPage = std::make_unique<RedQuitContent>(
            *quit, [this] { state->apply(); }, dialogs, health, sim);
        quitPage->resize(760, 700);
        quitPage->show();
        QCoreApplication::processEvents();
        return *quitPage;
    }
    QRectF editorFrame()
    {
        const QRectF f = sim.window(window)->frame;
        return QRectF(f.x(), 900 - f.y() - f.height(), f.width(), f.height());
    }
    // A bundle in the system's application folder; no identifier when `id` is empty.
    QString makeBundle(const QString &name, const QString &id)
    {
        const QString path = root() + QStringLiteral("/Applications/") + name + QStringLiteral(".app");
        QByteArray plist = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                           "<key>CFBundleName</key><string>" +
                           name.toUtf8() + "</string>";
        if (!id.isEmpty())
            plist += "<key>CFBundleIdentifier</key><string>" + id.toUtf8() + "</string>";
        plist += "</dict></plist>\n";
        writeFile(path + QStringLiteral("/Contents/Info.plist"), plist);
        return path;
    }

    Dispatch::ManualScheduler clock;
    SimDesktop sim;
    SimEventTaps taps;
    SimProcessTable processes;
    PermissionHealth health{sim, taps};
    ScriptedDialogs dialogs;
    SnapRecordingWorkspace workspace;
    SimHotKeyRegistrar registrar;
    std::unique_ptr<Defaults> defaults;
    std::unique_ptr<HotKeys> hotKeys;
    std::unique_ptr<ShortcutStore> shortcuts;
    std::unique_ptr<AppState> state;
    std::unique_ptr<SnapService> snap;
    std::unique_ptr<RedQuitService> quit;
    std::unique_ptr<SnapContent> snapPage;
    std::unique_ptr<RedQuitContent> quitPage;
    quint64 window = 0;
};

TEST_F(SnapPageTest, FiveSectionsOfTilesAndATileMovesTheLastOtherWindow)
{
    SnapContent &page = openSnap();
    const QStringList headings = {"Yarımlar", "Çeyrekler", "Üçte birler", "Büyüt ve ortala",
                                  "Ekranlar arası"};
    const int counts[] = {4, 4, 5, 4, 6};
    QWidget *previous = nullptr;
    for (int i = 0; i < headings.size(); ++i) {
        QWidget *section = page.findChild<QWidget *>(QStringLiteral("section.") + headings[i]);
        ASSERT_NE(section, nullptr) << headings[i].toStdString();
        EXPECT_EQ(section->findChild<KitLabel *>(QStringLiteral("heading"))->text(), headings[i]);
        EXPECT_EQ(section->findChildren<SnapTile *>().size(), counts[i]);
        if (previous) {
            EXPECT_LT(previous->y(), section->y());
        }
        previous = section;
    }
    EXPECT_EQ(page.tiles().first()->action(), SnapAction::leftHalf);
    EXPECT_EQ(page.tiles().last()->action(), SnapAction::displayDown);
    // A wide page holds several 128-point columns: the four halves share a row.
    EXPECT_EQ(page.tile(SnapAction::leftHalf)->y(), page.tile(SnapAction::bottomHalf)->y());

    snap->setRunning(true);
    sim.activateApp(kPageEditorPid);
    sim.activateApp(kPageOwnPid);
    QTest::mouseClick(page.tile(SnapAction::leftHalf)->preview(), Qt::LeftButton);
    EXPECT_EQ(editorFrame(), QRectF(0, 0, 720, 875));
    // A message of the service shows under the tiles until a success clears it.
    QTest::mouseClick(page.tile(SnapAction::nextDisplay)->preview(), Qt::LeftButton);
    EXPECT_TRUE(page.messageLabel()->isVisibleTo(&page));
    EXPECT_EQ(page.messageLabel()->text(), QStringLiteral("Tek ekran bağlı"));
    QTest::mouseClick(page.tile(SnapAction::maximize)->preview(), Qt::LeftButton);
    EXPECT_FALSE(page.messageLabel()->isVisibleTo(&page));
}

// Every section's tiles fill the grid's width at any width: columns of at least 128 points, never
// more than the section has tiles, the tiles spread evenly over the rows they need.
TEST_F(SnapPageTest, TilesFillTheirSectionsWidth)
{
    SnapContent &page = openSnap();
    for (const int width : {1000, 820, 600, 420, 220}) {
        page.resize(width, 1400);
        QCoreApplication::processEvents();
        for (QWidget *grid : page.findChildren<QWidget *>(QStringLiteral("grid"))) {
            QMap<int, QList<SnapTile *>> rows;
            for (SnapTile *tile : grid->findChildren<SnapTile *>())
                rows[tile->y()].append(tile);
            int fewest = INT_MAX, most = 0;
            for (const QList<SnapTile *> &row : std::as_const(rows)) {
                int right = 0;
                for (const SnapTile *tile : row) {
                    EXPECT_GE(tile->width(), 128) << width;
                    right = std::max(right, tile->geometry().right() + 1);
                }
                fewest = std::min(fewest, int(row.size()));
                most = std::max(most, int(row.size()));
                if (row.size() == most) {
                    EXPECT_NEAR(right, grid->width(), int(row.size())) << width << " " << grid->parent()->objectName().toStdString();
                }
            }
            EXPECT_LE(most - fewest, 1) << width << " " << grid->parent()->objectName().toStdString();
        }
    }
    // Six tiles where five fit: two rows of three.
    page.resize(780, 1400);
    QCoreApplication::processEvents();
    EXPECT_EQ(page.tile(SnapAction::nextDisplay)->y(), page.tile(SnapAction::displayLeft)->y());
    EXPECT_LT(page.tile(SnapAction::nextDisplay)->y(), page.tile(SnapAction::displayDown)->y());
}

TEST_F(SnapPageTest, ConflictLinesFollowTheShortcuts)
{
    SnapContent &page = openSnap();
    for (SnapTile *tile : page.tiles())
        EXPECT_FALSE(tile->conflictLine()->isVisibleTo(&page))
            << SnapActions::rawValue(tile->action()).toStdString();
    shortcuts->set(Shortcut(KeyCode::right, kSnapPagesCtrlOpt), QStringLiteral("snap.leftHalf"));
    // One of the two also failed to register ("başka bir uygulama" at the end).
    EXPECT_TRUE(page.tile(SnapAction::leftHalf)
                    ->conflictText()
                    .startsWith(QStringLiteral("Çakışma: Yaslama: Sağ yarı")));
    EXPECT_TRUE(page.tile(SnapAction::rightHalf)
                    ->conflictText()
                    .startsWith(QStringLiteral("Çakışma: Yaslama: Sol yarı")));
    EXPECT_TRUE(page.tile(SnapAction::rightHalf)->conflictLine()->isVisibleTo(&page));
    EXPECT_EQ(page.tile(SnapAction::rightHalf)->conflictLine()->toolTip(),
              QStringLiteral("Bu kısayolu başka bir eylem de kullanıyor; yalnız biri çalışır."));
    shortcuts->setUnavailable({QStringLiteral("snap.topHalf")});
    EXPECT_TRUE(
        page.tile(SnapAction::topHalf)->conflictText().endsWith(QStringLiteral("başka bir uygulama")));
    // A removed shortcut clashes with nothing, even when refused before.
    shortcuts->set(std::nullopt, QStringLiteral("snap.topHalf"));
    EXPECT_FALSE(page.tile(SnapAction::topHalf)->conflictLine()->isVisibleTo(&page));
    pageScreenshot(page, QStringLiteral("snap-page-conflict"));
}

// Openbox as it ships binds Ctrl+Alt+arrows for its desktops: a refused key it binds names it,
// one it does not keeps "başka bir uygulama".
TEST_F(SnapPageTest, TheWindowManagerHoldingAKeyIsNamed)
{
    TESSARAN_UNDER_SHIPPED_OPENBOX();
    SnapContent &page = openSnap();
    shortcuts->setUnavailable({QStringLiteral("snap.leftHalf"), QStringLiteral("snap.topHalf")});
    EXPECT_EQ(page.tile(SnapAction::leftHalf)->conflictText(), QStringLiteral("Çakışma: Openbox"));
    EXPECT_TRUE(page.tile(SnapAction::leftHalf)->conflictLine()->isVisibleTo(&page));
    EXPECT_EQ(page.tile(SnapAction::topHalf)->conflictText(), QStringLiteral("Çakışma: başka bir uygulama"));
}

// IceWM and fluxbox as they ship switch desktops with Ctrl+Alt+arrows too, and neither binds
// Ctrl+Alt+Shift+Up.
TEST_F(SnapPageTest, TheOtherWindowManagersHoldingAKeyAreNamed)
{
    TESSARAN_UNDER_STOCK_KEYS(XSession::WindowManager::icewm, home());
    SnapContent &page = openSnap();
    shortcuts->setUnavailable({QStringLiteral("snap.leftHalf"), QStringLiteral("snap.topHalf")});
    EXPECT_EQ(page.tile(SnapAction::leftHalf)->conflictText(), QStringLiteral("Çakışma: IceWM"));
    EXPECT_EQ(page.tile(SnapAction::topHalf)->conflictText(), QStringLiteral("Çakışma: başka bir uygulama"));

    ASSERT_TRUE(XSession::useStockKeys(XSession::WindowManager::fluxbox, home())) << XSession::failure().toStdString();
    shortcuts->setUnavailable({QStringLiteral("snap.leftHalf"), QStringLiteral("snap.topHalf")});
    EXPECT_EQ(page.tile(SnapAction::leftHalf)->conflictText(), QStringLiteral("Çakışma: Fluxbox"));
    EXPECT_TRUE(page.tile(SnapAction::leftHalf)->conflictLine()->isVisibleTo(&page));
    EXPECT_EQ(page.tile(SnapAction::topHalf)->conflictText(), QStringLiteral("Çakışma: başka bir uygulama"));
}

TEST_F(SnapPageTest, ResetAsksAndRestoresTheDefaults)
{
    SnapContent &page = openSnap();
    EXPECT_FALSE(page.resetButton()->isEnabled());
    shortcuts->set(std::nullopt, QStringLiteral("snap.center")); // a removal counts
    EXPECT_TRUE(page.resetButton()->isEnabled());
    shortcuts->set(Shortcut(KeyCode::a, kSnapPagesCtrlOpt), QStringLiteral("snap.leftHalf"));

    dialogs.queueAlertAnswer(SnapContent::ResetAnswer::cancel);
    QTest::mouseClick(page.resetButton(), Qt::LeftButton);
    ASSERT_EQ(dialogs.alerts().size(), 1);
    EXPECT_EQ(dialogs.alerts()[0].messageText, QStringLiteral("Yaslama kısayolları varsayılana dönsün mü?"));
    EXPECT_EQ(
        dialogs.alerts()[0].informativeText,
        QStringLiteral("Değiştirdiğiniz ya da kaldırdığınız bütün yaslama kısayolları ilk hâline döner."));
    EXPECT_EQ(dialogs.alerts()[0].buttons,
              QStringList({QStringLiteral("Vazgeç"), QStringLiteral("Sıfırla")}));
    EXPECT_EQ(shortcuts->custom().size(), 2);

    dialogs.queueAlertAnswer(SnapContent::ResetAnswer::reset);
    QTest::mouseClick(page.resetButton(), Qt::LeftButton);
    EXPECT_TRUE(shortcuts->custom().isEmpty());
    EXPECT_FALSE(page.resetButton()->isEnabled());
    EXPECT_EQ(shortcuts->shortcut(QStringLiteral("snap.center")), Shortcut(KeyCode::c, kSnapPagesCtrlOpt));
}

TEST_F(SnapPageTest, WindowManagersEdgeNoticeNamesItWithTheDragSwitchOnAndNeverMacOS)
{
    // No window manager that competes (the offscreen test has none): no notice.
    SnapContent &page = openSnap();
    EXPECT_FALSE(page.systemTiling().has_value());
    EXPECT_FALSE(page.edgeTilingNotice()->isVisibleTo(&page));

    // Openbox with its edge warp: named, with where to switch it off, after the page is shown again.
    const auto warp = openboxWithEdgeWarp();
    ASSERT_TRUE(warp.has_value());
    SystemTiling::setForTests([warp] { return warp; });
    page.refreshOnActivate();
    ASSERT_TRUE(page.edgeTilingNotice()->isVisibleTo(&page));
    EXPECT_EQ(page.edgeTilingNotice()->titleText(),
              QStringLiteral("Openbox kenarda bekleyen pencereyi öbür masaüstüne atıyor"));
    EXPECT_TRUE(page.edgeTilingNotice()->explanationText().contains(QStringLiteral("screenEdgeWarpTime")));
    EXPECT_TRUE(page.edgeTilingNotice()->explanationText().contains(QStringLiteral("openbox --reconfigure")));
    for (const KitLabel *label : page.findChildren<KitLabel *>())
        EXPECT_FALSE(label->text().contains(QStringLiteral("macOS"))) << label->text().toStdString();
    pageScreenshot(page, QStringLiteral("snap-page-light"));

    // "Ayarlarda Aç" opens where the setting is: the window manager's settings program when it is
    // installed, else its file; with neither it is not offered.
    QPushButton *open = page.edgeTilingNotice()->openButton();
    ASSERT_TRUE(open->isVisibleTo(&page));
    EXPECT_EQ(open->text(), "Ayarlarda Aç");
    EXPECT_EQ(open->property("kitStyle").toString(), "prominent");
    EXPECT_EQ(page.edgeTilingNotice()->turnOffButton()->property("kitStyle").toString(), "standard");
    EXPECT_EQ(page.edgeTilingNotice()->turnOffButton()->y() - (open->y() + open->height()), 6);
    QTest::mouseClick(open, Qt::LeftButton);
    EXPECT_EQ(workspace.opened, QStringList{warp->settingsFile});
    auto withProgram = *warp;
    withProgram.settingsProgram = {QStringLiteral("obconf")};
    SystemTiling::setForTests([withProgram] { return withProgram; });
    page.refreshOnActivate();
    QTest::mouseClick(open, Qt::LeftButton);
    EXPECT_EQ(workspace.launched, QStringList{QStringLiteral("obconf")});
    EXPECT_EQ(workspace.opened.size(), 1);
    auto nowhere = *warp;
    nowhere.settingsFile.clear();
    SystemTiling::setForTests([nowhere] { return nowhere; });
    page.refreshOnActivate();
    EXPECT_FALSE(open->isVisibleTo(&page));

    QTest::mouseClick(page.edgeTilingNotice()->turnOffButton(), Qt::LeftButton);
    EXPECT_FALSE(snap->dragToEdge());
    EXPECT_FALSE(page.dragSwitch()->isChecked());
    EXPECT_FALSE(page.edgeTilingNotice()->isVisibleTo(&page));
    page.dragSwitch()->click();
    EXPECT_TRUE(snap->dragToEdge());
    EXPECT_TRUE(page.edgeTilingNotice()->isVisibleTo(&page));
    SystemTiling::setForTests([] { return std::nullopt; });
    page.refreshOnAppear();
    EXPECT_FALSE(page.edgeTilingNotice()->isVisibleTo(&page));
}

TEST_F(SnapPageTest, ConflictNoticeFollowsOtherWindowManagers)
{
    SnapContent &page = openSnap();
    EXPECT_FALSE(page.conflictNotice()->isVisibleTo(&page));
    SimDesktop::App magnet;
    magnet.pid = 800;
    magnet.name = QStringLiteral("Magnet");
    magnet.bundleID = QStringLiteral("com.crowdcafe.windowmagnet");
    sim.launchApp(magnet);
    EXPECT_TRUE(page.conflictNotice()->isVisibleTo(&page));
    EXPECT_EQ(page.conflictNotice()->headlineText(), QStringLiteral("Magnet açık"));
    EXPECT_TRUE(page.conflictNotice()->explanationText().startsWith(SnapContent::conflictWhat));
    sim.quitApp(800);
    EXPECT_FALSE(page.conflictNotice()->isVisibleTo(&page));

    // The X11 tilers: a daemon seen by its process (Budgie's by its cut name and its path), a
    // tiler's window by its desktop entry. A process merely named like another system's tiler is
    // not one.
    const auto add = [this](qint32 pid, const char *name, const QStringList &args) {
        processes.add(simProc(pid, QString::fromUtf8(name), args));
    };
    add(810, "tiles", {"tiles"});
    add(811, "quicktile", {"/usr/bin/python3", "/usr/local/bin/quicktile", "--daemonize"});
    add(812, "windowshufflerd", {"/usr/lib/budgie-window-shuffler/windowshufflerdaemon"});
    SimDesktop::App xtile;
    xtile.pid = 801;
    xtile.name = QStringLiteral("X Tile");
    xtile.bundleID = QStringLiteral("x-tile");
    sim.launchApp(xtile);
    EXPECT_EQ(page.conflicts(), QStringList({QStringLiteral("QuickTile"), QStringLiteral("Window Shuffler"),
                                             QStringLiteral("X Tile")}));
    EXPECT_TRUE(page.conflictNotice()->isVisibleTo(&page));
    sim.quitApp(801);
    processes.remove(811);
    processes.remove(812);
    page.hide();
    page.show();
    EXPECT_TRUE(page.conflicts().isEmpty());
    EXPECT_FALSE(page.conflictNotice()->isVisibleTo(&page));
}

TEST_F(SnapPageTest, MiniaturesDrawTheirTargets)
{
    // Work area of a 200 × 70 miniature: (4, 9, 192, 57).
    const QImage left = pageMiniature(SnapAction::leftHalf);
    EXPECT_TRUE(pageIsTeal(left.pixelColor(6, 40)));
    EXPECT_FALSE(pageIsTeal(left.pixelColor(4, 40))); // 1 point in
    EXPECT_TRUE(pageIsTeal(left.pixelColor(97, 40)));
    EXPECT_FALSE(pageIsTeal(left.pixelColor(101, 40))); // the half only, not two thirds
    EXPECT_FALSE(pageIsTeal(left.pixelColor(150, 40)));

    const QImage max = pageMiniature(SnapAction::maximize);
    EXPECT_TRUE(pageIsTeal(max.pixelColor(193, 63)));
    EXPECT_TRUE(pageIsTeal(max.pixelColor(6, 11)));
    EXPECT_FALSE(pageIsTeal(max.pixelColor(197, 40)));
    EXPECT_FALSE(pageIsTeal(max.pixelColor(100, 4))); // the menu bar stays clear

    // Restore: the filled frame, and a dashed frame down and to the right of it.
    const QImage restore = pageMiniature(SnapAction::restore);
    EXPECT_TRUE(pageIsTeal(restore.pixelColor(55, 25)));
    int dashed = 0;
    for (int y = 25; y < 57; ++y)
        dashed += restore.pixelColor(153, y).alpha() > 60 && restore.pixelColor(153, y).blue() > 100 ? 1 : 0;
    EXPECT_GT(dashed, 5);
    EXPECT_LT(dashed, 30);
    EXPECT_FALSE(pageIsTeal(restore.pixelColor(160, 40)));

    struct Case
    {
        SnapAction action;
        QPoint filled;
        QPoint empty;
    };
    const Case displays[] = {
        {SnapAction::nextDisplay, {115, 20}, {20, 20}},     {SnapAction::displayRight, {115, 55}, {20, 55}},
        {SnapAction::previousDisplay, {20, 20}, {115, 20}}, {SnapAction::displayLeft, {20, 55}, {115, 55}},
        {SnapAction::displayUp, {60, 14}, {60, 45}},        {SnapAction::displayDown, {60, 45}, {60, 14}},
    };
    for (const Case &c : displays) {
        const QImage image = pageMiniature(c.action);
        EXPECT_TRUE(pageIsTeal(image.pixelColor(c.filled))) << SnapActions::rawValue(c.action).toStdString();
        EXPECT_FALSE(pageIsTeal(image.pixelColor(c.empty))) << SnapActions::rawValue(c.action).toStdString();
    }

    // A miniature too small for its work area still draws a 1 × 1 fill.
    const QImage tiny = pageMiniature(SnapAction::maximize, 8, 13);
    EXPECT_GT(tiny.pixelColor(5, 10).alpha(), 100);
    EXPECT_GT(tiny.pixelColor(5, 10).blue(), tiny.pixelColor(5, 10).red());
}

TEST_F(SnapPageTest, HoverLightsTheTile)
{
    SnapContent &page = openSnap();
    SnapTile *tile = page.tile(SnapAction::center);
    EXPECT_EQ(tile->toolTip(), SnapTile::helpText);
    tile->setHover(true);
    EXPECT_TRUE(tile->preview()->highlight());
    tile->setHover(false);
    EXPECT_FALSE(tile->preview()->highlight());
}

TEST_F(SnapPageTest, DarkScreenshotOfTheSnappingPage)
{
    Appearance::apply(Appearance::Mode::dark);
    SnapContent &page = openSnap();
    shortcuts->set(Shortcut(KeyCode::right, kSnapPagesCtrlOpt), QStringLiteral("snap.leftHalf"));
    pageScreenshot(page, QStringLiteral("snap-page-dark"));
    EXPECT_TRUE(page.isVisible());
}

// --- quit-on-close page ---

// There is no Finder here: the one application that always stays is this program itself.
TEST_F(SnapPageTest, ExceptionsListStartsWithThisProgramAlone)
{
    RedQuitContent &page = openQuit();
    const QList<ExceptionRow *> rows = page.rows();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0]->bundleID(), AppIdentity::bundleID());
    EXPECT_EQ(rows[0]->name(), QStringLiteral("Tessaran"));
    EXPECT_EQ(rows[0]->removeButton(), nullptr);
    EXPECT_EQ(rows[0]->findChild<KitLabel *>(QStringLiteral("note"))->text(),
              QStringLiteral("Her zaman · Tessaran kendini kapatmaz"));
    for (const QLabel *label : page.findChildren<QLabel *>())
        EXPECT_FALSE(label->text().contains(QStringLiteral("Finder")) ||
                     label->text().contains(QStringLiteral("com.apple")) ||
                     label->text().contains(QStringLiteral("menü çubuğu")))
            << label->text().toStdString();
    EXPECT_FALSE(page.lastActionRow()->isVisibleTo(&page));
    EXPECT_EQ(page.triggerPicker()->currentText(), QStringLiteral("Kapatma düğmesi ve Ctrl+W"));
    page.triggerPicker()->setCurrentIndex(1);
    Q_EMIT page.triggerPicker()->activated(1);
    EXPECT_EQ(quit->trigger(), RedQuitTrigger::closeButtonOnly);
    EXPECT_EQ(defaults->value(RedQuitPrefs::trigger.name()), QVariant(QStringLiteral("closeButtonOnly")));
}

TEST_F(SnapPageTest, AddingApplicationsTakesTheirDesktopFileIDsOnce)
{
    const QByteArray entry = "[Desktop Entry]\nType=Application\nName=Uygulama\nExec=uygulama\n";
    const QString apps = XdgDirs::current().applicationFolders().first();
    const QString editor = writeFile(apps + QStringLiteral("/org.example.Editor.desktop"), entry);
    const QString nested = writeFile(apps + QStringLiteral("/kde/mail.desktop"), entry);
    const QString loose = writeFile(scratch() + QStringLiteral("/loose/tool.desktop"), entry);
    const QString bare = makeBundle(QStringLiteral("Bare"), QString());
    const QString mail = makeBundle(QStringLiteral("Mail"), QStringLiteral("com.example.mail"));
    sim.addInstalledApp(QStringLiteral("com.example.mail"), mail);
    RedQuitContent &page = openQuit();
    quit->setExceptions({QStringLiteral("com.example.gone"), QStringLiteral("com.example.mail")});

    // The installed applications are offered, not a folder of bundles.
    dialogs.queueApplicationAnswer(std::nullopt);
    QTest::mouseClick(page.addButton(), Qt::LeftButton);
    EXPECT_EQ(quit->exceptions().size(), 2);
    EXPECT_TRUE(dialogs.panels().isEmpty());
    ASSERT_EQ(dialogs.applicationPanels().size(), 1);
    EXPECT_EQ(dialogs.applicationPanels()[0].prompt, QStringLiteral("Ekle"));
    EXPECT_TRUE(dialogs.applicationPanels()[0].allowsMultipleSelection);

    // A running application is known by its entry's file ID; one chosen twice is added once, one
    // without an identifier not at all.
    dialogs.queueApplicationAnswer(QStringList{editor, nested, editor, loose, bare, mail});
    page.addExceptions();
    EXPECT_EQ(quit->exceptions(),
              QStringList({QStringLiteral("com.example.gone"), QStringLiteral("com.example.mail"),
                           QStringLiteral("org.example.Editor"), QStringLiteral("kde-mail"),
                           QStringLiteral("tool")}));
    const QList<ExceptionRow *> rows = page.rows();
    ASSERT_EQ(rows.size(), 6);
    EXPECT_EQ(rows[1]->name(), QStringLiteral("com.example.gone")); // not installed: the identifier
    EXPECT_EQ(rows[2]->name(), QStringLiteral("Mail"));             // ".app" removed
    ASSERT_NE(rows[3]->removeButton(), nullptr);
    EXPECT_EQ(rows[3]->removeButton()->toolTip(), QStringLiteral("İstisnalardan çıkar"));
    pageScreenshot(page, QStringLiteral("redquit-page-light"));
}

TEST_F(SnapPageTest, RemovingDropsEveryCopy)
{
    RedQuitContent &page = openQuit();
    quit->setExceptions({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("a")});
    ASSERT_EQ(page.rows().size(), 4);
    QTest::mouseClick(page.rows()[1]->removeButton(), Qt::LeftButton);
    EXPECT_EQ(quit->exceptions(), QStringList{QStringLiteral("b")});
    QCoreApplication::processEvents();
    EXPECT_EQ(page.rows().size(), 2);
}

TEST_F(SnapPageTest, LastActionLineAfterADryRunDecision)
{
    RedQuitContent &page = openQuit();
    state->setModuleEnabled(QStringLiteral("redquit"), true);
    ASSERT_TRUE(quit->running());
    taps.leftMouseUp(kPageEditorPid);
    sim.closeWindow(window);
    clock.advance(1);
    EXPECT_TRUE(sim.app(kPageEditorPid)); // dry run
    EXPECT_TRUE(page.lastActionRow()->isVisibleTo(&page));
    EXPECT_EQ(page.lastActionLabel()->text(), QStringLiteral("Editor son penceresi kapanınca çıkarıldı"));
}

TEST_F(SnapPageTest, BecomingActiveAfterTrustIsGrantedStartsTheService)
{
    AccessibilityTrust::setTrusted(false);
    RedQuitContent &page = openQuit();
    state->setModuleEnabled(QStringLiteral("redquit"), true);
    EXPECT_FALSE(quit->running());
    AccessibilityTrust::setTrusted(true);
    page.onAppActive();
    EXPECT_TRUE(quit->running());
}

TEST_F(SnapPageTest, DarkScreenshotOfTheQuitOnClosePage)
{
    Appearance::apply(Appearance::Mode::dark);
    RedQuitContent &page = openQuit();
    quit->setExceptions({QStringLiteral("com.example.editor")});
    pageScreenshot(page, QStringLiteral("redquit-page-dark"));
    EXPECT_TRUE(page.isVisible());
}

// Short as it is, the quit-on-close page shows no scroll bar, at either size, with or without
// exceptions; with many it scrolls to its last row and no further.
TEST_F(SnapPageTest, QuitPageScrollsOnlyItsContent)
{
    RedQuitService::Environment env;
    env.dryRun = true;
    env.writeError = [](const QByteArray &) {};
    quit = std::make_unique<RedQuitService>(sim, taps, *defaults, env);
    PageSwitch::registerPage(QStringLiteral("redquit"), [this](const ModuleDescriptor &, PageContext &) {
        return new RedQuitContent(
            *quit, [] {}, dialogs, health, sim);
    });
    state->setModuleEnabled(QStringLiteral("redquit"), true);
    state->setSelected(QStringLiteral("redquit"));
    QStringList many;
    for (int i = 0; i < 24; ++i)
        many << QStringLiteral("com.example.app%1").arg(i);
    for (const QStringList &exceptions : {QStringList{}, QStringList{QStringLiteral("com.example.editor")}, many}) {
        quit->setExceptions(exceptions);
        for (const QSize size : {PageAudit::minimumWindow, QSize(1100, 720)}) {
            MainWindow window(state.get());
            WindowShots::showSettled(window, size, [this] {
                for (int i = 0; i < 3; ++i) {
                    clock.runPending();
                    QCoreApplication::processEvents();
                }
            });
            auto *scroll = window.findChild<QScrollArea *>(QStringLiteral("redquitScroll"));
            ASSERT_NE(scroll, nullptr);
            ScrollAudit::expectScrollsOnlyItsContent(
                *scroll, QStringLiteral("redquit %1 exceptions at %2").arg(exceptions.size()).arg(size.width()));
            if (exceptions.size() > 1) {
                EXPECT_GT(scroll->verticalScrollBar()->maximum(), 0);
            }
            window.close();
        }
    }
    PageSwitch::resetPages();
}

TEST_F(SnapPageTest, BothPagesFitTheSmallestWindow)
{
    TESSARAN_PAGE_PLATFORM();
    PageSwitch::registerPage(QStringLiteral("snap"), [this](const ModuleDescriptor &, PageContext &) {
        return new SnapContent(*snap, *shortcuts, dialogs, health, workspace, sim, processes);
    });
    RedQuitService::Environment env;
    env.dryRun = true;
    env.writeError = [](const QByteArray &) {};
    quit = std::make_unique<RedQuitService>(sim, taps, *defaults, env);
    PageSwitch::registerPage(QStringLiteral("redquit"), [this](const ModuleDescriptor &, PageContext &) {
        return new RedQuitContent(
            *quit, [] {}, dialogs, health, sim);
    });
    quit->setExceptions({QStringLiteral("com.example.editor")});
    // The window manager's edge warp is on: its notice shows, wrapped whole.
    std::optional<SystemTiling::Competitor> warp = openboxWithEdgeWarp();
    if (PageAudit::platform() == QLatin1String("xcb")) {
        // What the session's own openbox, as installed, makes the notice say.
        ASSERT_TRUE(XSession::useOpenboxDefaultConfig());
        warp = SystemTiling::competitor();
        EXPECT_TRUE(XSession::useRigConfig());
    }
    ASSERT_TRUE(warp.has_value());
    SystemTiling::setForTests([warp] { return warp; });
    LookShots::eachLook([&](Appearance::Mode mode) {
        const QString dark = LookShots::suffix(mode);
        for (const QString &page : {QStringLiteral("snap"), QStringLiteral("redquit")}) {
            state->setModuleEnabled(page, true);
            state->setSelected(page);
            MainWindow window(state.get());
            // As a user gets there: the window opens at its default size and is made smaller.
            WindowShots::showSettled(window, QSize(1100, 720), [this] {
                for (int i = 0; i < 3; ++i) {
                    clock.runPending();
                    QCoreApplication::processEvents();
                }
            });
            WindowShots::showSettled(window, PageAudit::minimumWindow, [this] {
                for (int i = 0; i < 3; ++i) {
                    clock.runPending();
                    QCoreApplication::processEvents();
                }
            });
            PageAudit::expectFits(window, page + dark);
            if (page == QStringLiteral("snap")) {
                auto *content = window.findChild<SnapContent *>();
                ASSERT_TRUE(content && content->edgeTilingNotice()->isVisible());
                PageAudit::expectKitControls(*content, page + dark);
            } else {
                auto *content = window.findChild<RedQuitContent *>();
                ASSERT_TRUE(content);
                EXPECT_EQ(content->addButton()->property("kitStyle").toString(), "standard");
                PageAudit::expectKitControls(*content, page + dark);
            }
            window.grab().save(WindowShots::path(page + QStringLiteral("-860") + dark + QStringLiteral(".png")));
            WindowShots::showSettled(window, QSize(1100, 720), [this] {
                for (int i = 0; i < 3; ++i) {
                    clock.runPending();
                    QCoreApplication::processEvents();
                }
            });
            window.grab().save(WindowShots::path(page + QStringLiteral("-1100") + dark + QStringLiteral(".png")));
            window.close();
        }
    });
    PageSwitch::resetPages();
}
