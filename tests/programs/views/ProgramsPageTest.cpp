#include "../../support/ScopedLaunchArgs.h"
#include "../ProgramsFixture.h"
#include "TempHome.h"
#include "TestWait.h"
#include "platform/Desktop.h"
#include "platform/Dialogs.h"
#include "platform/Dispatch.h"
#include "platform/Pasteboard.h"
#include "platform/ToolPaths.h"
#include "platform/Workspace.h"
#include "platform/sim/SimDesktop.h"
#include "programs/ProgramsPageModel.h"
#include "programs/views/ProgramsAppsTab.h"
#include "programs/views/ProgramsContent.h"
#include "programs/views/ProgramsFormulaeTab.h"
#include "programs/views/ProgramsOrphansTab.h"
#include "programs/views/ProgramsTabBar.h"
#include "programs/views/UninstallSheet.h"
#include "ui/Appearance.h"
#include "ui/Chip.h"
#include "ui/KitLabel.h"
#include "ui/PermissionCard.h"
#include "ui/SearchField.h"
#include "ui/StatTile.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTextDocument>
#include <QThread>
#include <QTimeZone>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace ProgramsFixture;
using namespace ProgramsPageModel;

namespace {

// Reveals and launches are written down instead of reaching a desktop.
class RecordingWorkspace : public Workspace
{
public:
    void activateFileViewerSelecting(const QStringList &paths) override { revealed << paths; }
    void openApplication(const QString &application) override { opened << application; }
    QStringList revealed;
    QStringList opened;
};

class ProgramsPageTest : public TempHomeTest
{
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        Dispatch::setMain(&clock);
        Workspace::setShared(&workspace);
        R = scratch() + "/R";
        layout = selfTestRoot(R);
        store = std::make_unique<ProgramsStore>(ProgramsRoots::testRoots(R), noApplications());
        store->setWorkExecutor([this](std::function<void()> fn) { work.append(std::move(fn)); });
    }
    void TearDown() override
    {
        page.reset();
        store.reset();
        Workspace::setShared(nullptr);
        TempHomeTest::TearDown();
    }
    void settle()
    {
        for (int i = 0; i < 6; ++i) {
            while (!work.isEmpty())
                work.takeFirst()();
            clock.runPending();
            QApplication::processEvents();
        }
    }
    void open(const QStringList &args = {}, QSize size = QSize(900, 700))
    {
        launch.set(QStringList{"Tessaran", "--programs-root", R} + args);
        page = std::make_unique<ProgramsContent>(*store, workspace, dialogs, desktop, Pasteboard::general());
        page->resize(size);
        page->show();
        settle();
    }
    QTreeWidgetItem *appRow(const QString &name) const
    {
        QTreeWidget *table = page->appsTab()->table();
        for (int i = 0; i < table->topLevelItemCount(); ++i) {
            if (table->topLevelItem(i)->text(0) == name)
                return table->topLevelItem(i);
        }
        return nullptr;
    }
    static QStringList actionTexts(QMenu *menu)
    {
        QStringList texts;
        for (QAction *a : menu->actions())
            texts << (a->isSeparator() ? QStringLiteral("-")
                                       : a->text() + (a->isEnabled() ? "" : " (kapalı)"));
        return texts;
    }

    // The launch each test poses as; the one before it is back when the test ends.
    ScopedLaunchArgs launch{{QStringLiteral("Tessaran")}};
    Dispatch::ManualScheduler clock;
    SimDesktop desktop;
    RecordingWorkspace workspace;
    ScriptedDialogs dialogs;
    QList<std::function<void()>> work;
    QString R;
    SelfTestLayout layout;
    std::unique_ptr<ProgramsStore> store;
    std::unique_ptr<ProgramsContent> page;
};

ProgramInfo info(const QString &path, const QString &name, std::optional<QString> id = std::nullopt,
                 std::optional<QString> version = std::nullopt)
{
    ProgramInfo app;
    app.path = path;
    app.name = name;
    app.bundleID = id;
    app.version = version;
    return app;
}

QStringList names(const QList<ProgramRow> &rows)
{
    QStringList result;
    for (const ProgramRow &row : rows)
        result << row.info.name;
    return result;
}

} // namespace

TEST(ProgramsPageModelTest, SearchAndSourceFilter)
{
    QList<ProgramInfo> apps = {info("/A/Kod Editörü.app", "Kod Editörü", "com.ornek.editor"),
                               info("/A/Mail.app", "Mail", "com.posta.mail"), info("/S/Sys.app", "Sys"),
                               info("/A/Tarayici.app", "Tarayici", "org.web.Tarayici")};
    apps[2].isProtected = true;
    const QHash<QString, QString> developers = {{"/A/Mail.app", "Ornek Yazılım Ltd"}};
    const QList<SortKey> byName{{AppColumn::name, true}};
    const struct
    {
        const char *query;
        std::optional<ProgramSource> source;
        QStringList expected;
    } cases[] = {
        {"", std::nullopt, {"Kod Editörü", "Mail", "Sys", "Tarayici"}},
        {"EDITÖR", std::nullopt, {"Kod Editörü"}}, // capitals find mixed case
        {"yazılım", std::nullopt, {"Mail"}},       // developer only
        {"posta", std::nullopt, {"Mail"}},         // identifier only
        {"org.web.tarayici", std::nullopt, {"Tarayici"}},
        {" ", std::nullopt, {"Kod Editörü", "Mail"}}, // a single space is searched as it is
        {"", ProgramSource::system, {"Sys"}},
        {"mail", ProgramSource::system, {}},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(names(rows(apps, {}, {}, developers, c.query, c.source, byName)), c.expected) << c.query;
    }
}

TEST(ProgramsPageModelTest, SortsAreStableAndPutMissingValuesFirst)
{
    const QList<ProgramInfo> apps = {info("/a", "Beta", {}, "10.0"), info("/b", "alfa", {}, "9.1"),
                                     info("/c", "Gama"), info("/d", "delta", {}, "9.1")};
    const QHash<QString, qint64> sizes = {{"/a", 500}, {"/b", 20}, {"/d", 20}};
    const QDateTime day(QDate(2026, 3, 10), QTime(12, 0));
    const QHash<QString, QDateTime> used = {{"/a", day}, {"/c", day.addDays(-3)}};
    const QHash<QString, QString> developers = {{"/c", "zeta"}};
    auto sorted = [&](QList<SortKey> order) {
        return names(rows(apps, sizes, used, developers, "", {}, order));
    };
    EXPECT_EQ(sorted({{AppColumn::name, true}}), (QStringList{"alfa", "Beta", "delta", "Gama"}));
    EXPECT_EQ(sorted({{AppColumn::name, false}}), (QStringList{"Gama", "delta", "Beta", "alfa"}));
    // Unmeasured (-1) first; equal sizes keep the store's order.
    EXPECT_EQ(sorted({{AppColumn::size, true}}), (QStringList{"Gama", "alfa", "delta", "Beta"}));
    EXPECT_EQ(sorted({{AppColumn::size, true}, {AppColumn::name, false}}),
              (QStringList{"Gama", "delta", "alfa", "Beta"}));
    // No last use and no version sort first; versions compare digit runs by value.
    EXPECT_EQ(sorted({{AppColumn::lastUsed, true}}), (QStringList{"alfa", "delta", "Gama", "Beta"}));
    EXPECT_EQ(sorted({{AppColumn::version, true}}), (QStringList{"Gama", "alfa", "delta", "Beta"}));
    EXPECT_EQ(sorted({{AppColumn::developer, false}}), (QStringList{"Gama", "Beta", "alfa", "delta"}));

    const QList<SortKey> start{{AppColumn::name, true}};
    const QList<SortKey> bySize = sortedBy(start, AppColumn::size);
    EXPECT_EQ(bySize, (QList<SortKey>{{AppColumn::size, true}, {AppColumn::name, true}}));
    EXPECT_EQ(sortedBy(bySize, AppColumn::size),
              (QList<SortKey>{{AppColumn::size, false}, {AppColumn::name, true}}));
    EXPECT_EQ(sortedBy(sortedBy(start, AppColumn::name), AppColumn::name), start);

    ProgramRow row = rows(apps, sizes, used, developers, "", {}, start).first();
    EXPECT_EQ(sizeText(row.size), "20 bayt");
    EXPECT_EQ(sizeText(-1), "…");
}

TEST(ProgramsPageModelTest, LastUseOnAFixedClockAndZone)
{
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
    const QTimeZone istanbul("Europe/Istanbul");
    const QDateTime now(QDate(2026, 3, 10), QTime(1, 0), istanbul); // 9 March, 22:00 UTC
    const QTimeZone utc = QTimeZone::utc();
    const struct
    {
        std::optional<QDateTime> date;
        QString expected;
    } cases[] = {
        {QDateTime(QDate(2026, 3, 9), QTime(21, 30), utc), "Bugün"}, // 00:30 on the 10th there
        {QDateTime(QDate(2026, 3, 9), QTime(20, 30), utc), "Dün"},   // 23:30 on the 9th there
        {QDateTime(QDate(2026, 3, 4), QTime(0, 1), istanbul), "6 gün önce"},
        {QDateTime(QDate(2026, 3, 3), QTime(23, 59), istanbul), "3 Mar 2026"},
        {QDateTime(QDate(2026, 3, 12), QTime(9, 0), istanbul), "Bugün"}, // a date to come reads as today
        {std::nullopt, "—"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(lastUseText(c.date, now), c.expected)
            << (c.date ? c.date->toString().toStdString() : "none");
    QLocale::setDefault(saved);
}

TEST(ProgramsPageModelTest, FormulaeOrderSizesAndOverlays)
{
    QList<BrewFormula> formulae;
    for (const char *name : {"python@3.12", "pythonx", "python", "Python", "python-tk", "abc"})
        formulae.append({name, {"1"}, true});
    auto order = [&](const QString &query, bool ascending) {
        QStringList result;
        for (const BrewFormula &f : formulaRows(formulae, query, ascending))
            result << f.name;
        return result;
    };
    EXPECT_EQ(order("", true),
              (QStringList{"Python", "abc", "python", "python-tk", "python@3.12", "pythonx"}));
    EXPECT_EQ(order("", false),
              (QStringList{"pythonx", "python@3.12", "python-tk", "python", "abc", "Python"}));
    EXPECT_EQ(order("PYTHON@", true), QStringList{"python@3.12"});
    EXPECT_EQ(order("3.12", true), QStringList{"python@3.12"}); // a name, not a version
    formulae[0].versions = {"9.9"};
    EXPECT_EQ(order("9.9", true), QStringList{});

    const QHash<QString, qint64> sizes = {{"/opt/brew/Cellar/git", 4096}};
    EXPECT_EQ(formulaSize(std::nullopt, sizes, "git"), -1);
    EXPECT_EQ(formulaSize(QString("/opt/brew/Cellar"), sizes, "git"), 4096);
    EXPECT_EQ(formulaSize(QString("/opt/brew/Cellar"), sizes, "node"), -1);

    using B = ProgramsStore::BrewState;
    const struct
    {
        B state;
        bool empty;
        Overlay expected;
    } overlays[] = {
        {{B::failed, "brew zaman aşımı"}, false, {OverlayKind::warning, "brew zaman aşımı"}},
        {{B::missing, {}}, false, {OverlayKind::text, "Homebrew kurulu değil"}},
        {{B::loading, {}}, false, {OverlayKind::spinner, "Homebrew soruluyor…"}},
        {{B::ready, {}}, true, {OverlayKind::text, "Formül yok"}},
        {{B::ready, {}}, false, {}},
        {{B::unknown, {}}, true, {}},
    };
    for (const auto &c : overlays)
        EXPECT_EQ(formulaeOverlay(c.state, c.empty), c.expected) << int(c.state.kind);
    EXPECT_EQ(appsOverlay(true, true, true), (Overlay{OverlayKind::spinner, "Uygulamalar okunuyor…"}));
    EXPECT_EQ(appsOverlay(true, false, true), Overlay{});
    EXPECT_EQ(appsOverlay(false, false, true), (Overlay{OverlayKind::text, "Uygulama yok"}));
}

TEST(ProgramsPageModelTest, OrphanTotalsLinesAndPaths)
{
    const QList<OrphanGroup> groups = {
        {"com.a",
         {{"/h/Library/Preferences/com.a.plist", "Tercihler"},
          {"/h/Library/Caches/com.a", "Önbellekler"},
          {"/h/Library/Caches/com.a.2", "Önbellekler"},
          {"/x/y", "Application Support"}},
         true,
         "r"},
        {"com.b", {}, false, "r"},
        {"com.c", {}, true, "r"},
    };
    const QHash<QString, qint64> sizes = {{"com.a", 1000}, {"com.c", 500}};
    EXPECT_EQ(selectedOrphanBytes(groups, sizes, {"com.a", "com.b", "com.c"}), 1500);
    EXPECT_EQ(selectedOrphanBytes(groups, sizes, {"com.b", "com.gitti"}), 0); // no size; a stale id
    EXPECT_EQ(orphanBarText(2, 0), "2 seçili · 0 bayt");
    EXPECT_EQ(categoryLine(groups[0]), "Application Support · Tercihler · Önbellekler");
    EXPECT_EQ(categoryLine(groups[1]), "");
    EXPECT_EQ(certainOrphanIds(groups), (QSet<QString>{"com.a", "com.c"}));
    EXPECT_EQ(shortPath("/h/Library/Caches/com.a", "/h"), "~/Library/Caches/com.a");
    EXPECT_EQ(shortPath("/x/y", "/h"), "/x/y");
    EXPECT_EQ(shortPath("/h", "/h"), "~");
    EXPECT_EQ(shortPath("/h2/Library/a", "/h"), "/h2/Library/a"); // a sibling of the home
    EXPECT_EQ(shortPath("/Volumes/x/h/a", "/h"), "/Volumes/x/h/a"); // the home's text further in
    EXPECT_EQ(shortPath("/h/a", ""), "/h/a");
}

TEST(ProgramsPageModelTest, SheetTextsAndTotal)
{
    ProgramsStore::UninstallPlan plan;
    plan.app = info("/A/Deneme.app", "Deneme");
    const QString container = "/h/Library/Containers/com.ornek.deneme";
    plan.leftovers = {{"/h/Library/Caches/com.ornek.deneme", "Önbellekler", false, true, ""},
                      {container, "Kapsayıcılar", false, true, ""},
                      {"/h/Library/Logs/Deneme", "Günlükler", false, false, ""},
                      {"/Library/Caches/com.ornek.deneme", "Önbellekler (sistem)", true, true, ""}};
    plan.sizes = {{"/h/Library/Caches/com.ornek.deneme", 3000},
                  {"/h/Library/Logs/Deneme", 2000},
                  {"/Library/Caches/com.ornek.deneme", 9000}};
    // The application has no size: it counts 0; admin items and foreign paths never count.
    EXPECT_EQ(sheetTotal(plan, {}), 0);
    EXPECT_EQ(sheetTotal(plan, {"/h/Library/Caches/com.ornek.deneme", container,
                                "/Library/Caches/com.ornek.deneme", "/başka"}),
              3000);
    plan.sizes.insert("/A/Deneme.app", 100);
    EXPECT_EQ(sheetTotal(plan, {"/h/Library/Logs/Deneme"}), 2100);

    EXPECT_EQ(sheetSizeText(plan.sizes, container, false), "izin gerekli");
    EXPECT_EQ(sheetSizeText(plan.sizes, container, true), "—");
    EXPECT_EQ(sheetSizeText(plan.sizes, "/h/Library/Logs/x", false), "—");
    EXPECT_EQ(sheetSizeText(plan.sizes, "/h/Library/Logs/Deneme", false), "2 KB");

    EXPECT_EQ(sheetSubtitle(plan.app), "İndirilen");
    ProgramInfo full = info("/A/X.app", "X", "com.ornek.x", "2.1");
    full.appStore = true;
    EXPECT_EQ(sheetSubtitle(full), "Sürüm 2.1 · Flatpak · com.ornek.x");
    EXPECT_EQ(caskNotice("firefox"),
              "Homebrew ile kurulmuş. Önerilen: Terminal'de `brew uninstall --cask firefox` "
              "(brew kaydı da temizlenir). Artıkları aşağıdan seçebilirsiniz.");

    EXPECT_EQ(shownAdminCommand({"/Library/Caches/com.ornek.deneme"}, "/home/k/.local/share/Trash"),
              "sudo /bin/sh -c '/bin/mv /Library/Caches/com.ornek.deneme "
              "'\\''/home/k/.local/share/Trash/files/com.ornek.deneme "
              "(Tessaran <tarih>)'\\'''");
    EXPECT_EQ(testModeNotice(ProgramsRoots::testRoots("/tmp/R")),
              "Deneme kipi: kök /tmp/R — Çöp yerine Trash klasörü; brew ve yönetici komutu çalıştırılmaz.");
}

TEST_F(ProgramsPageTest, UninstallFlagOpensTheSheetAndMovesTheApp)
{
    open({"--programs-uninstall", "com.ornek.deneme"});
    UninstallSheet *sheet = page->sheet();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->width(), 620);
    EXPECT_EQ(page->selection(), layout.app);
    EXPECT_EQ(sheet->selected(),
              QSet<QString>(layout.certainUserLeftovers.begin(), layout.certainUserLeftovers.end()));
    EXPECT_TRUE(sheet->checkBoxFor(layout.certainUserLeftovers[0])->isChecked());
    EXPECT_EQ(sheet->findChild<KitLabel *>("uninstallTitle")->text(), "“Deneme” kaldırılsın mı?");
    EXPECT_EQ(sheet->findChild<KitLabel *>("uninstallSubtitle")->text(),
              "Sürüm 1.0 · İndirilen · com.ornek.deneme");
    EXPECT_FALSE(sheet->findChild<QWidget *>("caskNotice"));
    EXPECT_EQ(sheet->adminItems().size(), 2);
    EXPECT_TRUE(page->findChild<KitLabel *>("testModeNotice")->isVisible());
    EXPECT_EQ(page->findChild<StatTile *>("brewTile")->value(), "—");
    EXPECT_EQ(page->findChild<StatTile *>("brewTile")->detail(), "Deneme kipinde sorulmaz");
    EXPECT_FALSE(page->findChild<PermissionCard *>("fullDiskAccessCard")->isVisible());

    // A running copy at the plan's path blocks the move until it quits; one elsewhere does not.
    auto *move = sheet->findChild<QPushButton *>("moveToTrash");
    auto *notice = sheet->findChild<QWidget *>("runningNotice");
    desktop.launchApp(
        {.pid = 501, .bundleID = "com.ornek.deneme", .bundlePath = QString("/elsewhere/Deneme.app")});
    EXPECT_TRUE(move->isEnabled());
    EXPECT_FALSE(notice->isVisibleTo(sheet));
    // It turns the quit request down (the user kept it open), then quits later.
    desktop.launchApp({.pid = 502,
                       .bundleID = "com.ornek.deneme",
                       .bundlePath = layout.app + "/",
                       .refusesTermination = true});
    EXPECT_FALSE(move->isEnabled());
    EXPECT_TRUE(notice->isVisibleTo(sheet));
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(sheet, &enter); // Return presses the move button only while it is enabled
    EXPECT_FALSE(sheet->isWorking());
    notice->findChild<QPushButton *>("noticeButton")->click(); // a quit request, nothing more
    QApplication::processEvents();
    EXPECT_FALSE(move->isEnabled());
    desktop.quitApp(502);
    QApplication::processEvents();
    EXPECT_TRUE(move->isEnabled());
    EXPECT_FALSE(notice->isVisibleTo(sheet));

    // Unticking leaves the total; ticking brings it back.
    auto *total = sheet->findChild<KitLabel *>("uninstallTotal");
    const QString full = total->text();
    EXPECT_TRUE(full.startsWith("Toplam ")) << full.toStdString();
    EXPECT_TRUE(full.endsWith(" · silinmez, Çöp Sepeti'nden geri alınabilir."));
    sheet->checkBoxFor(layout.certainUserLeftovers[0])->click();
    EXPECT_NE(total->text(), full);
    sheet->checkBoxFor(layout.certainUserLeftovers[0])->click();
    EXPECT_EQ(total->text(), full);

    // Copy and the administrator section.
    sheet->findChild<QPushButton *>("copyAdminCommand")->click();
    EXPECT_EQ(Pasteboard::general().string(), sheet->shownCommand());
    EXPECT_TRUE(sheet->shownCommand().contains("(Tessaran <tarih>)"));
    EXPECT_FALSE(sheet->shownCommand().contains("launchctl")); // the other system's tool
    auto *last = sheet->findChild<KitLabel *>("lastAdminCommand");
    EXPECT_FALSE(last->isVisibleTo(sheet));
    sheet->findChild<QPushButton *>("removeAsAdmin")->click();
    EXPECT_TRUE(last->isVisibleTo(sheet));
    EXPECT_TRUE(last->text().contains(QRegularExpression("\\(Tessaran \\d{8}-\\d{6}\\)")));
    EXPECT_EQ(store->message(), "Deneme kipi: yönetici komutu çalıştırılmadı.");
    EXPECT_EQ(page->sheet(), sheet); // the sheet stays open

    move->click();
    EXPECT_TRUE(sheet->isWorking());
    EXPECT_FALSE(move->isEnabled());
    settle();
    EXPECT_FALSE(page->sheet());
    EXPECT_FALSE(store->plan());
    EXPECT_FALSE(QFile::exists(layout.app));
    EXPECT_TRUE(QFile::exists(R + "/Trash/Deneme.app"));
    for (const QString &path : layout.systemLeftovers)
        EXPECT_TRUE(QFile::exists(path)) << path.toStdString();
    EXPECT_EQ(store->message(),
              "“Deneme” ve 3 artık Çöp Sepeti'ne taşındı. Geri almak için Çöp Sepeti › Geri Yükle.");
    EXPECT_TRUE(page->findChild<KitLabel *>("programsMessage")->isVisible());
    page->findChild<QPushButton *>("closeMessage")->click();
    EXPECT_FALSE(store->message());
    EXPECT_FALSE(page->findChild<QWidget *>("messageBar")->isVisible());
}

// Return presses "Çöp Sepeti'ne Taşı" and nothing else: not the running notice's quit button,
// not a disabled button, and not "Yönetici Olarak Kaldır…" a second time after it was clicked.
TEST_F(ProgramsPageTest, ReturnPressesOnlyTheMoveButton)
{
    open({"--programs-uninstall", "com.ornek.deneme"});
    UninstallSheet *sheet = page->sheet();
    ASSERT_TRUE(sheet);
    auto *move = sheet->findChild<QPushButton *>("moveToTrash");
    auto *remove = sheet->findChild<QPushButton *>("removeAsAdmin");
    ASSERT_TRUE(move && remove);
    EXPECT_TRUE(move->isDefault());
    for (QPushButton *button : sheet->findChildren<QPushButton *>()) {
        if (button != move) {
            EXPECT_FALSE(button->isDefault() || button->autoDefault()) << button->text().toStdString();
        }
    }
    auto pressReturn = [](QWidget *target) {
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        QApplication::processEvents();
    };

    // Running: the move is disabled and Return sends no quit request.
    desktop.launchApp(
        {.pid = 702, .bundleID = "com.ornek.deneme", .bundlePath = layout.app, .refusesTermination = true});
    ASSERT_FALSE(move->isEnabled());
    desktop.clearActionLog();
    pressReturn(sheet);
    EXPECT_FALSE(desktop.actionLog().contains("terminate 702")) << desktop.actionLog().join(" | ").toStdString();
    EXPECT_FALSE(sheet->isWorking());
    desktop.quitApp(702);
    QApplication::processEvents();
    ASSERT_TRUE(move->isEnabled());

    // The administrator removal, clicked and so focused, is not run again by Return.
    int adminRuns = 0;
    QObject::connect(remove, &QPushButton::clicked, [&adminRuns] { ++adminRuns; });
    QApplication::setActiveWindow(sheet);
    remove->setFocus(Qt::MouseFocusReason);
    remove->click();
    ASSERT_EQ(adminRuns, 1);
    pressReturn(remove->hasFocus() ? static_cast<QWidget *>(remove) : sheet);
    EXPECT_EQ(adminRuns, 1);
    EXPECT_TRUE(sheet->isWorking()) << "Return is the move";
    settle();
}

TEST_F(ProgramsPageTest, SheetNoticesAndEscape)
{
    open();
    ProgramsStore::UninstallPlan plan;
    plan.app = info(R + "/Applications/Tarayici.app", "Tarayici", "org.web.tarayici");
    plan.app.caskToken = "tarayici";
    plan.app.appStore = true;
    store->setPlan(plan);
    settle();
    UninstallSheet *sheet = page->sheet();
    ASSERT_TRUE(sheet);
    EXPECT_FALSE(sheet->findChild<QWidget *>("appStoreNotice"));
    auto *cask = sheet->findChild<QWidget *>("caskNotice");
    ASSERT_TRUE(cask);
    // The command shows as a command, not between Markdown's backticks. (Before: "`brew …`".)
    const KitLabel *caskText = cask->findChild<KitLabel *>("noticeText");
    EXPECT_EQ(caskText->textFormat(), Qt::RichText);
    EXPECT_TRUE(caskText->text().contains("<code>brew uninstall --cask tarayici</code>"));
    QTextDocument shown;
    shown.setHtml(caskText->text());
    EXPECT_EQ(shown.toPlainText(), "Homebrew ile kurulmuş. Önerilen: Terminal'de brew uninstall --cask tarayici "
                                   "(brew kaydı da temizlenir). Artıkları aşağıdan seçebilirsiniz.");
    cask->findChild<QPushButton *>("noticeButton")->click();
    EXPECT_EQ(Pasteboard::general().string(), "brew uninstall --cask tarayici");
    EXPECT_TRUE(sheet->findChild<KitLabel *>("noUserItems"));
    EXPECT_FALSE(sheet->findChild<QWidget *>("adminSection"));

    // An identifier match on test roots is never the application.
    desktop.launchApp(
        {.pid = 601, .bundleID = "org.web.tarayici", .bundlePath = QString("/Applications/T.app")});
    EXPECT_FALSE(sheet->running());
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(sheet, &escape);
    settle();
    EXPECT_FALSE(page->sheet());
    EXPECT_FALSE(store->plan());
}

// A bundle with a store's receipt names no other system's store. (It read "App Store'dan
// kurulmuş; … App Store › Satın Alınanlar'dan …".)
TEST_F(ProgramsPageTest, StoreReceiptNamesNoOtherSystemsStore)
{
    open();
    ProgramsStore::UninstallPlan plan;
    plan.app = info(R + "/Applications/Cizim.app", "Çizim", "org.ornek.cizim");
    plan.app.appStore = true;
    store->setPlan(plan);
    settle();
    UninstallSheet *sheet = page->sheet();
    ASSERT_TRUE(sheet);
    auto *notice = sheet->findChild<QWidget *>("appStoreNotice");
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->findChild<KitLabel *>("noticeText")->text(),
              "Mağazadan kurulmuş; istediğinizde mağazadan yeniden indirebilirsiniz.");
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(sheet, &escape);
    settle();
}

TEST_F(ProgramsPageTest, DesktopApplicationSheetsPerKind)
{
    open();
    // A user's own entry: the entry and its program are listed fixed, and go to the Trash.
    ProgramsStore::UninstallPlan own;
    own.app.path = file(R + "/home/.local/share/applications/com.ornek.kendi.desktop");
    own.app.name = "Kendi";
    own.app.bundleID = "com.ornek.kendi.desktop";
    own.app.programPath = file(R + "/home/Uygulamalar/kendi");
    own.trashItems = {own.app.path, own.app.programPath};
    own.leftovers = {LeftoverItem{folder(R + "/home/.config/kendi"), "Ayarlar", false, true, "program adı"}};
    store->setPlan(own);
    settle();
    UninstallSheet *sheet = page->sheet();
    ASSERT_TRUE(sheet);
    EXPECT_FALSE(sheet->findChild<QWidget *>("removalNotice"));
    QStringList names;
    for (KitLabel *label : sheet->findChild<QWidget *>("uninstallItems")->findChildren<KitLabel *>())
        names << label->text();
    EXPECT_TRUE(names.contains("com.ornek.kendi.desktop")) << names.join('|').toStdString();
    EXPECT_TRUE(names.contains("kendi")) << names.join('|').toStdString();
    EXPECT_TRUE(names.contains("Program · ~/Uygulamalar/kendi")) << names.join('|').toStdString();
    EXPECT_EQ(sheet->findChild<QPushButton *>("moveToTrash")->text(), "Çöp Sepeti'ne Taşı");
    sheet->moveToTrash();
    settle();
    EXPECT_FALSE(QFile::exists(own.app.path));
    EXPECT_FALSE(QFile::exists(own.app.programPath));
    auto *undo = page->findChild<QPushButton *>("undoRemoval");
    ASSERT_TRUE(undo);
    EXPECT_TRUE(undo->isVisibleTo(page.get()));
    undo->click();
    settle();
    EXPECT_TRUE(QFile::exists(own.app.path));
    EXPECT_TRUE(QFile::exists(own.app.programPath));
    EXPECT_TRUE(QFile::exists(R + "/home/.config/kendi"));
    EXPECT_FALSE(undo->isVisibleTo(page.get()));

    // A package: the command, what goes with it, and a button that never moves its files.
    ProgramsStore::UninstallPlan package;
    package.app.path = file(R + "/usr/share/applications/paketli.desktop");
    package.app.name = "Paketli";
    package.app.package = "ornek-paketli";
    package.command = "pkexec apt-get remove -y ornek-paketli";
    package.dependents = {"ornek-eklenti"};
    // The entry is the package's: its size is no leftover. What stays in the system: the
    // configuration dpkg keeps, and the program's data in /var/lib.
    package.sizes.insert(package.app.path, 20000);
    const QString conffile = file(R + "/etc/ornek-paketli/ayar.conf");
    const QString varData = folder(R + "/var/lib/ornek-paketli");
    package.leftovers = {LeftoverItem{conffile, "Paket yapılandırması", true, true, "x", "ornek-paketli"},
                         LeftoverItem{varData, "Uygulama verisi (sistem)", true, true, "paket adı", {}}};
    store->setPlan(package);
    settle();
    sheet = page->sheet();
    ASSERT_TRUE(sheet);
    auto *notice = sheet->findChild<QWidget *>("removalNotice");
    ASSERT_TRUE(notice);
    const QString managerText = notice->findChild<KitLabel *>("noticeText")->text();
    EXPECT_TRUE(managerText.contains("<code>pkexec apt-get remove -y ornek-paketli</code>")) << managerText.toStdString();
    EXPECT_FALSE(managerText.contains("`"));
    notice->findChild<QPushButton *>("noticeButton")->click();
    EXPECT_EQ(Pasteboard::general().string(), "pkexec apt-get remove -y ornek-paketli");
    auto *dependents = sheet->findChild<QWidget *>("dependentsNotice");
    ASSERT_TRUE(dependents);
    EXPECT_EQ(dependents->findChild<KitLabel *>("noticeText")->text(),
              "Bu pakete bağlı 1 paket de kaldırılacak: ornek-eklenti");
    EXPECT_EQ(sheet->findChild<QPushButton *>("moveToTrash")->text(), "Paketi Kaldır…");
    // No user leftover: the footer says nothing goes to the Trash, not the entry's size.
    EXPECT_TRUE(sheet->findChild<KitLabel *>("noUserItems"));
    EXPECT_EQ(sheet->findChild<KitLabel *>("uninstallTotal")->text(), "Çöp Sepeti'ne taşınacak artık yok.");
    // The administrator section: each item with its kind; the configuration is purged, not moved.
    ASSERT_TRUE(sheet->findChild<QWidget *>("adminSection"));
    QStringList adminRows;
    for (KitLabel *label : sheet->findChildren<KitLabel *>("adminItem"))
        adminRows << label->text();
    EXPECT_EQ(adminRows,
              (QStringList{"Paket yapılandırması: " + conffile, "Uygulama verisi (sistem): " + varData}));
    EXPECT_EQ(
        sheet->findChild<KitLabel *>("purgeNotice")->text(),
        "Paket yapılandırması Çöp Sepeti'ne gitmez: apt-get purge siler (ornek-paketli). “ornek-paketli” "
        "kuruluyken paketi de kaldırır.");
    EXPECT_TRUE(sheet->shownCommand().contains(" purge -y -- ornek-paketli"));
    EXPECT_TRUE(sheet->shownCommand().contains("/bin/mv " + varData));
    EXPECT_FALSE(sheet->shownCommand().contains("/bin/mv " + conffile));
    sheet->findChild<QPushButton *>("removeAsAdmin")->click();
    EXPECT_EQ(store->message(), "Deneme kipi: yönetici komutu çalıştırılmadı.");
    ASSERT_TRUE(store->lastCommand());
    EXPECT_TRUE(store->lastCommand()->contains(" purge -y -- ornek-paketli"));
    EXPECT_TRUE(QFile::exists(conffile));
    EXPECT_TRUE(QFile::exists(varData));
    sheet->moveToTrash();
    settle();
    EXPECT_TRUE(QFile::exists(package.app.path));
    EXPECT_EQ(store->message(),
              "Deneme kipi: kaldırma komutu çalıştırılmadı: pkexec apt-get remove -y -- ornek-paketli");
}

// Every administrator item can be unticked as the user's items can: an unsure one starts unticked,
// the command and the removal take only the ticked ones, and a package's configuration files are
// ticked together (a purge takes them all).
TEST_F(ProgramsPageTest, AdministratorItemsAreTickedOneByOne)
{
    open();
    ProgramsStore::UninstallPlan plan;
    plan.app.path = file(R + "/usr/share/applications/paketli.desktop");
    plan.app.name = "Paketli";
    plan.app.package = "ornek-paketli";
    plan.command = "pkexec apt-get remove -y ornek-paketli";
    const QString conf = file(R + "/etc/ornek-paketli/ayar.conf");
    const QString conf2 = file(R + "/etc/ornek-paketli/ek.conf");
    const QString tied = folder(R + "/var/lib/ornek-paketli");
    const QString guessed = folder(R + "/var/lib/paketli");
    plan.leftovers = {LeftoverItem{conf, "Paket yapılandırması", true, true, "x", "ornek-paketli"},
                      LeftoverItem{conf2, "Paket yapılandırması", true, true, "x", "ornek-paketli"},
                      LeftoverItem{tied, "Uygulama verisi (sistem)", true, true, "kayıt", {}},
                      LeftoverItem{guessed, "Uygulama verisi (sistem)", true, false, "masaüstü kimliği", {}}};
    store->setPlan(plan);
    settle();
    UninstallSheet *sheet = page->sheet();
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet));
    auto *remove = sheet->findChild<QPushButton *>("removeAsAdmin");
    QCheckBox *confBox = sheet->checkBoxFor(conf);
    QCheckBox *tiedBox = sheet->checkBoxFor(tied);
    QCheckBox *guessedBox = sheet->checkBoxFor(guessed);
    ASSERT_TRUE(remove && confBox && tiedBox && guessedBox && sheet->checkBoxFor(conf2));
    EXPECT_TRUE(confBox->isChecked());
    EXPECT_TRUE(tiedBox->isChecked());
    EXPECT_FALSE(guessedBox->isChecked());
    EXPECT_TRUE(sheet->findChild<QWidget *>("adminSection")->findChild<Chip *>());
    EXPECT_FALSE(sheet->shownCommand().contains(guessed));

    auto click = [](QCheckBox *box) {
        ASSERT_TRUE(box->isVisible());
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
    };
    click(tiedBox);
    click(confBox);
    EXPECT_FALSE(tiedBox->isChecked());
    EXPECT_FALSE(sheet->checkBoxFor(conf2)->isChecked()); // the package's other file with it
    EXPECT_TRUE(sheet->adminSelected().isEmpty());
    EXPECT_FALSE(remove->isEnabled());
    click(guessedBox);
    EXPECT_EQ(sheet->adminSelected(), QSet<QString>{guessed});
    EXPECT_TRUE(remove->isEnabled());
    EXPECT_TRUE(sheet->shownCommand().contains("/bin/mv " + guessed));
    EXPECT_FALSE(sheet->shownCommand().contains(tied));
    EXPECT_FALSE(sheet->shownCommand().contains("purge"));
    QTest::mouseClick(remove, Qt::LeftButton);
    ASSERT_TRUE(store->lastCommand());
    EXPECT_TRUE(store->lastCommand()->contains("/bin/mv " + guessed));
    EXPECT_FALSE(store->lastCommand()->contains(tied));
    EXPECT_FALSE(store->lastCommand()->contains("purge"));
}

// A user's own entry whose program has another name: the store reads the entry, and the system
// place named by its desktop-file id is offered, unsure and unticked, in the sheet it opens.
TEST_F(ProgramsPageTest, SystemPlaceNamedByTheEntrysIdIsOffered)
{
    const QString program = R + "/home/bin/mysql-workbench";
    file(program, "#!/bin/sh\n");
    QFile::setPermissions(program, QFile::permissions(program) | QFileDevice::ExeOwner);
    file(R + "/home/.local/share/applications/mysql.desktop",
         "[Desktop Entry]\nType=Application\nName=MySQL\nExec=" + program.toUtf8() + " --tam\n");
    const QString data = folder(R + "/var/lib/mysql");
    folder(R + "/var/lib/mysql-baska"); // another program's
    open();
    QTreeWidgetItem *row = appRow("MySQL");
    ASSERT_TRUE(row);
    QTreeWidget *table = page->appsTab()->table();
    table->scrollToItem(row);
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualItemRect(row).center());
    auto *uninstall = page->findChild<QPushButton *>("uninstallButton");
    ASSERT_TRUE(uninstall && uninstall->isEnabled());
    QTest::mouseClick(uninstall, Qt::LeftButton);
    settle();
    UninstallSheet *sheet = page->sheet();
    ASSERT_TRUE(sheet);
    QStringList adminRows;
    for (KitLabel *label : sheet->findChildren<KitLabel *>("adminItem"))
        adminRows << label->text();
    EXPECT_EQ(adminRows, QStringList{"Uygulama verisi (sistem): " + data});
    QCheckBox *box = sheet->checkBoxFor(data);
    ASSERT_TRUE(box);
    EXPECT_FALSE(box->isChecked());
    auto *chip = sheet->findChild<QWidget *>("adminSection")->findChild<Chip *>();
    ASSERT_TRUE(chip);
    EXPECT_EQ(chip->text(), "Emin değil");
}

TEST_F(ProgramsPageTest, ApplicationsTableMenusAndBar)
{
    open();
    ProgramsAppsTab *tab = page->appsTab();
    EXPECT_EQ(names(tab->shownRows()), (QStringList{"Deneme", "Sistem", "Yardimci"}));
    auto *hint = tab->findChild<KitLabel *>("appsHint");
    EXPECT_TRUE(hint->text() == "3 uygulama · kaldırmak için birini seçin" ||
                hint->text() == "Boyutlar arka planda hesaplanıyor…");
    EXPECT_EQ(page->findChild<StatTile *>("appsTile")->value(), "2");
    EXPECT_EQ(page->findChild<StatTile *>("appsTile")->detail(), "+ 1 sistem uygulaması");

    // Source filter: only the protected application, with its lock and its source.
    QComboBox *source = page->tabBar()->sourceFilter();
    source->setCurrentIndex(source->findText("Sistem"));
    Q_EMIT source->activated(source->currentIndex());
    ASSERT_EQ(names(tab->shownRows()), QStringList{"Sistem"});
    QTreeWidgetItem *system = appRow("Sistem");
    EXPECT_EQ(system->text(4), "Sistem");
    EXPECT_EQ(system->toolTip(0), "Sistem uygulaması — kaldırılamaz");
    std::unique_ptr<QMenu> menu(tab->rowMenu(system->data(0, Qt::UserRole).toString(), nullptr));
    EXPECT_EQ(actionTexts(menu.get()),
              (QStringList{"Aç", "Dosya Yöneticisinde Göster", "Paket Kimliğini Kopyala", "-", "Kaldır… (kapalı)"}));
    tab->table()->setCurrentItem(system);
    auto *uninstall = tab->findChild<QPushButton *>("uninstallButton");
    EXPECT_FALSE(uninstall->isEnabled());
    EXPECT_EQ(uninstall->toolTip(), "Sistem uygulaması — temel sistemin paketi, kaldırılamaz");

    // The search hides the selected application from the table, not from the bar.
    source->setCurrentIndex(0);
    Q_EMIT source->activated(0);
    page->tabBar()->searchField()->setText("yard");
    Q_EMIT page->tabBar()->searchField()->textChanged("yard");
    EXPECT_EQ(names(tab->shownRows()), QStringList{"Yardimci"});
    EXPECT_EQ(tab->findChild<KitLabel *>("chosenName")->text(), "Sistem");
    EXPECT_EQ(tab->findChild<KitLabel *>("chosenDetail")->text(), "com.ornek.sistem");
    Q_EMIT page->tabBar()->searchField()->textChanged("YOK-BOYLE");
    EXPECT_TRUE(tab->shownRows().isEmpty());
    EXPECT_EQ(tab->overlay()->overlay().text, "Uygulama yok");
    Q_EMIT page->tabBar()->searchField()->textChanged("");

    // Menu of an unprotected application; copying, revealing, opening and preparing a plan.
    std::unique_ptr<QMenu> deneme(tab->rowMenu(layout.app, nullptr));
    EXPECT_EQ(actionTexts(deneme.get()),
              (QStringList{"Aç", "Dosya Yöneticisinde Göster", "Paket Kimliğini Kopyala", "-", "Kaldır…"}));
    deneme->actions()[2]->trigger();
    EXPECT_EQ(Pasteboard::general().string(), "com.ornek.deneme");
    deneme->actions()[0]->trigger();
    EXPECT_EQ(workspace.opened, QStringList{layout.app});
    Q_EMIT tab->table()->itemDoubleClicked(appRow("Deneme"), 0);
    EXPECT_EQ(workspace.revealed, QStringList{layout.app});
    EXPECT_EQ(tab->rowMenu("/yok/Boyle.app", nullptr), nullptr);
    deneme->actions()[4]->trigger();
    EXPECT_EQ(store->preparing(), layout.app);
    settle();
    ASSERT_TRUE(page->sheet());
    page->sheet()->reject();
    settle();

    // Sorting by a column header; a second click reverses it.
    QHeaderView *header = tab->table()->header();
    Q_EMIT header->sectionClicked(0);
    EXPECT_EQ(names(tab->shownRows()), (QStringList{"Yardimci", "Sistem", "Deneme"}));
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::DescendingOrder);
    Q_EMIT header->sectionClicked(4);
    EXPECT_EQ(page->state().sortOrder.first(), (SortKey{AppColumn::source, true}));
    EXPECT_EQ(header->sortIndicatorSection(), 4);
}

// The developer column names who made the application, as its installed AppStream metadata says
// (the Turkish name where it has one); what vouches for it stays in the bar's detail. Metadata that
// is no regular file or is too large is passed over.
TEST_F(ProgramsPageTest, DeveloperColumnNamesTheMakerFromAppStream)
{
    const auto program = [this](const QString &name) {
        const QString path = file(R + "/usr/bin/" + name, "#!/bin/sh\n");
        QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner);
    };
    const auto entry = [](const QString &path, const QString &name, const QString &exec) {
        file(path, "[Desktop Entry]\nType=Application\nName=" + name.toUtf8() + "\nExec=" + exec.toUtf8() + "\n");
    };
    program("boya");
    program("eski-arac");
    program("sade");
    entry(R + "/usr/share/applications/org.ornek.Boya.desktop", "Boya", "/usr/bin/boya");
    entry(R + "/home/.local/share/applications/eski.desktop", "Eski Araç", "/usr/bin/eski-arac %F");
    entry(R + "/usr/share/applications/sade.desktop", "Sade", "/usr/bin/sade");
    file(R + "/usr/share/metainfo/org.ornek.Boya.metainfo.xml",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<component type=\"desktop-application\">\n"
         "  <id>org.ornek.Boya</id>\n  <name>Boya</name>\n"
         "  <developer id=\"org.ornek\"><name>Örnek Yazılım</name></developer>\n"
         "  <launchable type=\"desktop-id\">org.ornek.Boya.desktop</launchable>\n</component>\n");
    // The older form, named by the entry's id, with a translation.
    file(R + "/usr/share/appdata/eski-arac.appdata.xml",
         "<?xml version=\"1.0\"?>\n<component type=\"desktop\"><id>eski.desktop</id>"
         "<developer_name>Old Team</developer_name><developer_name xml:lang=\"tr\">Eski Ekip</developer_name>"
         "</component>\n");
    // Not read: a pipe that would never end, and a file past the size a metainfo file has.
    ASSERT_EQ(::mkfifo(QFile::encodeName(R + "/usr/share/metainfo/sade.metainfo.xml").constData(), 0644), 0);
    file(R + "/usr/share/metainfo/sade-buyuk.metainfo.xml",
         "<component><id>sade.desktop</id><developer_name>Büyük</developer_name>" + QByteArray(3 << 20, ' ') +
             "</component>");
    open();
    ProgramsAppsTab *tab = page->appsTab();
    EXPECT_EQ(tab->table()->headerItem()->text(5), "Geliştirici");
    QTreeWidgetItem *boya = appRow("Boya");
    QTreeWidgetItem *eski = appRow("Eski Araç");
    QTreeWidgetItem *sade = appRow("Sade");
    ASSERT_TRUE(boya && eski && sade);
    EXPECT_EQ(boya->text(5), "Örnek Yazılım");
    EXPECT_EQ(eski->text(5), "Eski Ekip");
    EXPECT_EQ(sade->text(5), "—");

    tab->table()->setCurrentItem(boya);
    EXPECT_EQ(tab->findChild<KitLabel *>("chosenDetail")->text(), "org.ornek.Boya — İmzasız / yerel imza");
    page->tabBar()->searchField()->setText("örnek yaz");
    Q_EMIT page->tabBar()->searchField()->textChanged("örnek yaz");
    EXPECT_EQ(names(tab->shownRows()), QStringList{"Boya"});
}

// Columns that give up width for the names never cut their own titles, and a wide table keeps
// each at its ideal width.
TEST_F(ProgramsPageTest, ColumnsShrinkNoFurtherThanTheirTitles)
{
    open({}, QSize(600, 500));
    QHeaderView *header = page->appsTab()->table()->header();
    for (int c = 1; c < header->count(); ++c) {
        const QString title = header->model()->headerData(c, Qt::Horizontal).toString();
        EXPECT_GT(header->sectionSize(c), QFontMetrics(header->font()).horizontalAdvance(title)) << c;
    }
    page->resize(1400, 700);
    QApplication::processEvents();
    EXPECT_EQ(header->sectionSize(1), std::max(60, QFontMetrics(header->font()).horizontalAdvance("Sürüm") + 30));
    EXPECT_GT(header->sectionSize(0), 300);
}

TEST_F(ProgramsPageTest, FirstScanShowsItsProgress)
{
    launch.set({"Tessaran", "--programs-root", R});
    page = std::make_unique<ProgramsContent>(*store, workspace, dialogs, desktop, Pasteboard::general());
    page->show(); // the first scan starts and has listed nothing yet
    EXPECT_TRUE(store->scanning());
    EXPECT_EQ(page->appsTab()->overlay()->overlay(),
              (Overlay{OverlayKind::spinner, "Uygulamalar okunuyor…"}));
    EXPECT_EQ(page->findChild<StatTile *>("sizeTile")->value(), "—");
    while (!work.isEmpty() && !store->sizing()) {
        work.takeFirst()();
        clock.runPending();
    }
    if (store->sizing()) {
        EXPECT_EQ(page->findChild<StatTile *>("sizeTile")->detail(), "Hesaplanıyor…");
        EXPECT_EQ(page->appsTab()->findChild<KitLabel *>("appsHint")->text(),
                  "Boyutlar arka planda hesaplanıyor…");
    }
    settle();
    EXPECT_EQ(page->appsTab()->overlay()->overlay(), Overlay{});
    EXPECT_EQ(page->findChild<StatTile *>("sizeTile")->detail(), "Sistem uygulamaları dahil");
    EXPECT_EQ(page->appsTab()->findChild<KitLabel *>("appsHint")->text(),
              "3 uygulama · kaldırmak için birini seçin");
    page->hide();
    page->show(); // back within 30 s: no new scan
    EXPECT_FALSE(store->scanning());
}

TEST_F(ProgramsPageTest, FailedBrewQuery)
{
    ToolPaths::set("brew", writeScript(scratch() + "/brew/bin/brew", "exit 3\n"));
    ToolPaths::set("brew-local", scratch() + "/none-local");
    store = std::make_unique<ProgramsStore>(ProgramsRoots::standard(home()), noApplications());
    store->setWorkExecutor([this](std::function<void()> fn) { work.append(std::move(fn)); });
    open({"--programs-tab", "formulae"});
    TestWait::stepUntil([&] { settle(); }, [&] { return store->brew().kind != ProgramsStore::BrewState::loading; });
    ASSERT_EQ(store->brew().kind, ProgramsStore::BrewState::failed);
    EXPECT_EQ(page->findChild<StatTile *>("brewTile")->value(), "Hata");
    EXPECT_EQ(page->findChild<StatTile *>("brewTile")->detail(), store->brew().message);
    EXPECT_EQ(page->formulaeTab()->overlay()->overlay(),
              (Overlay{OverlayKind::warning, store->brew().message}));
}

TEST_F(ProgramsPageTest, FrameRescanTabsAndNarrowBar)
{
    open({}, QSize(1000, 700));
    EXPECT_EQ(page->findChild<KitLabel *>("testModeNotice")->text(),
              "Deneme kipi: kök " + R +
                  " — Çöp yerine Trash klasörü; brew ve yönetici komutu çalıştırılmaz.");
    ProgramsTabBar *bar = page->tabBar();
    EXPECT_TRUE(bar->isWide());
    EXPECT_TRUE(bar->sourceFilter()->isVisible());
    EXPECT_TRUE(bar->searchField()->isVisible());
    EXPECT_EQ(bar->searchField()->width(), 160);

    // The rescan button stays off while either scan runs.
    store->refresh(true);
    EXPECT_TRUE(store->scanning());
    EXPECT_FALSE(bar->rescanButton()->isEnabled());
    settle();
    EXPECT_TRUE(bar->rescanButton()->isEnabled());

    bar->segment(ProgramsTab::formulae)->click();
    EXPECT_EQ(page->tab(), ProgramsTab::formulae);
    EXPECT_FALSE(bar->sourceFilter()->isVisible());
    EXPECT_TRUE(bar->searchField()->isVisible());
    EXPECT_FALSE(store->orphanScanning());
    EXPECT_EQ(page->formulaeTab()->overlay()->overlay(), Overlay{}); // unknown: nothing over the table
    EXPECT_TRUE(page->formulaeTab()->findChild<KitLabel *>("formulaHint")->isVisible());

    bar->segment(ProgramsTab::orphans)->click();
    EXPECT_TRUE(store->orphanScanning());
    EXPECT_FALSE(bar->rescanButton()->isEnabled());
    EXPECT_FALSE(bar->searchField()->isVisible());
    settle();
    bar->segment(ProgramsTab::apps)->click();
    bar->segment(ProgramsTab::orphans)->click();
    EXPECT_FALSE(store->orphanScanning()); // scanned once already
    bar->rescanButton()->click();
    EXPECT_TRUE(store->orphanScanning());
    settle();

    page->resize(520, 700);
    QApplication::processEvents();
    bar->segment(ProgramsTab::apps)->click();
    page->resize(520, 700);
    QApplication::processEvents();
    EXPECT_FALSE(bar->isWide());
    page->resize(1000, 700);
    QApplication::processEvents();
    EXPECT_TRUE(bar->isWide());
}

TEST_F(ProgramsPageTest, OrphansTabScansTicksExpandsAndMoves)
{
    open({"--programs-tab", "orphans"});
    EXPECT_EQ(page->tab(), ProgramsTab::orphans);
    EXPECT_FALSE(page->tabBar()->searchField()->isVisible());
    EXPECT_TRUE(store->orphansScanned());
    ProgramsOrphansTab *tab = page->orphansTab();
    EXPECT_EQ(page->orphanSelection(), (QSet<QString>{"com.eski.uygulama", "com.kayip.ajan"}));
    ASSERT_EQ(tab->rows().size(), 3);
    OrphanGroupRow *eski = tab->rows()[0];
    EXPECT_EQ(eski->id(), "com.eski.uygulama");
    EXPECT_TRUE(eski->checkBox()->isChecked());
    EXPECT_EQ(eski->findChild<Chip *>()->text(), "Emin");
    EXPECT_EQ(tab->rows()[1]->findChild<Chip *>()->text(), "Emin değil");
    EXPECT_FALSE(tab->rows()[1]->checkBox()->isChecked());

    // Expanding shows the reason and the items with "~" paths; revealing takes the full path.
    EXPECT_FALSE(eski->details()->isVisibleTo(eski));
    eski->chevron()->click();
    settle();
    eski = tab->rows()[0];
    ASSERT_TRUE(eski->details()->isVisibleTo(eski));
    QStringList shown;
    for (KitLabel *label : eski->details()->findChildren<KitLabel *>())
        shown << label->text();
    EXPECT_TRUE(shown.contains("~/Library/Application Support/com.eski.uygulama"));
    eski->details()->findChild<QPushButton *>("revealOrphanItem")->click();
    EXPECT_EQ(workspace.revealed.size(), 1);
    EXPECT_TRUE(workspace.revealed.first().startsWith(R + "/home/Library/"));

    tab->noneButton()->click();
    EXPECT_TRUE(page->orphanSelection().isEmpty());
    EXPECT_EQ(tab->barText()->text(), "0 seçili · 0 bayt");
    EXPECT_FALSE(tab->noneButton()->isEnabled());
    EXPECT_FALSE(tab->moveButton()->isEnabled());
    store->scanOrphans(); // an unchanged rescan keeps the ticks
    settle();
    EXPECT_TRUE(page->orphanSelection().isEmpty());
    EXPECT_TRUE(tab->rows()[0]->details()->isVisibleTo(tab->rows()[0])); // still expanded

    store->scanOrphans();
    QFile::remove(layout.uncertainOrphanItems[0]); // a changed list ticks the certain groups again
    settle();
    EXPECT_EQ(page->orphanSelection().size(), 2);
    dialogs.queueAlertAnswer(ProgramsOrphansTab::MoveAnswer::cancel);
    tab->moveButton()->click();
    settle();
    EXPECT_FALSE(store->message());
    ASSERT_EQ(dialogs.alerts().size(), 1);
    EXPECT_EQ(dialogs.alerts()[0].messageText, "2 uygulamanın artıkları Çöp Sepeti'ne taşınsın mı?");
    EXPECT_TRUE(
        dialogs.alerts()[0].informativeText.endsWith(" · Silinmez; Çöp Sepeti'nden geri alınabilir."));
    EXPECT_EQ(dialogs.alerts()[0].buttons, (QStringList{"Çöp Sepeti'ne Taşı", "Vazgeç"}));
    tab->moveButton()->click();
    settle();
    EXPECT_EQ(store->message(), "3 artık Çöp Sepeti'ne taşındı.");
    EXPECT_TRUE(QFile::exists(R + "/Trash/com.kayip.ajan.plist"));
    EXPECT_TRUE(store->orphans().isEmpty());
    EXPECT_EQ(tab->findChild<KitLabel *>("orphansEmpty")->text(), "Sahipsiz artık bulunmadı");
}

TEST_F(ProgramsPageTest, FormulaeFromAFakeBrew)
{
    ToolPaths::set("brew", writeScript(scratch() + "/brew/bin/brew", R"(
case "$*" in
  "list --formula --versions") printf 'git 2.43.0\nlibyaml 0.2.5\nPyQt 6.6 6.5\n' ;;
  "leaves") printf 'git\nPyQt\n' ;;
esac
)"));
    ToolPaths::set("brew-local", scratch() + "/none-local");
    file(scratch() + "/brew/Cellar/git/2.43.0/bin/git", QByteArray(5000, 'g'));
    store = std::make_unique<ProgramsStore>(ProgramsRoots::standard(home()), noApplications());
    store->setWorkExecutor([this](std::function<void()> fn) { work.append(std::move(fn)); });
    open({"--programs-tab", "formulae"});
    TestWait::stepUntil([&] { settle(); }, [&] {
        return store->brew().kind != ProgramsStore::BrewState::loading && !store->sizing() && work.isEmpty();
    });
    ASSERT_EQ(store->brew().kind, ProgramsStore::BrewState::ready);
    // This home has no privacy database: nothing to ask access to, so no card.
    EXPECT_TRUE(store->fullDiskAccess());
    EXPECT_FALSE(page->findChild<PermissionCard *>("fullDiskAccessCard")->isVisible());
    ProgramsFormulaeTab *tab = page->formulaeTab();
    QTreeWidget *table = tab->table();
    ASSERT_EQ(table->topLevelItemCount(), 3);
    EXPECT_EQ(table->topLevelItem(0)->text(0), "PyQt"); // capitals first
    EXPECT_EQ(table->topLevelItem(0)->text(1), "6.6, 6.5");
    EXPECT_TRUE(table->topLevelItem(1)->text(2).endsWith(" KB")); // git's Cellar folder, on disk
    EXPECT_EQ(table->topLevelItem(2)->text(2), "…");              // libyaml has none
    EXPECT_EQ(table->topLevelItem(2)->text(3), "Bağımlılık");
    EXPECT_EQ(page->findChild<StatTile *>("brewTile")->detail(), "3 formül (2 doğrudan)");

    table->setCurrentItem(table->topLevelItem(2));
    EXPECT_EQ(tab->findChild<KitLabel *>("formulaLabel")->text(), "Başka formüller buna bağlı olabilir:");
    EXPECT_EQ(tab->findChild<KitLabel *>("formulaCommand")->text(), "brew uninstall libyaml");
    Q_EMIT page->tabBar()->searchField()->textChanged("GIT"); // hides the selected one, not the bar
    ASSERT_EQ(table->topLevelItemCount(), 1);
    EXPECT_EQ(table->topLevelItem(0)->text(0), "git");
    tab->findChild<QPushButton *>("copyFormulaCommand")->click();
    EXPECT_EQ(Pasteboard::general().string(), "brew uninstall libyaml");
    Q_EMIT page->tabBar()->searchField()->textChanged("yok");
    EXPECT_EQ(tab->overlay()->overlay().text, "Formül yok");

    Q_EMIT page->tabBar()->searchField()->textChanged("");
    Q_EMIT table->header()->sectionClicked(0);
    EXPECT_EQ(table->topLevelItem(0)->text(0), "libyaml");
    Q_EMIT table->header()->sectionClicked(2); // not a sorting column
    EXPECT_EQ(table->topLevelItem(0)->text(0), "libyaml");
    EXPECT_EQ(table->header()->sortIndicatorSection(), 0);
}
