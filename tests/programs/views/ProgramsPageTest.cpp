#include "../ProgramsFixture.h"
#include "TempHome.h"
#include "platform/Desktop.h"
#include "platform/Dialogs.h"
#include "platform/Dispatch.h"
#include "platform/LaunchArgs.h"
#include "platform/Pasteboard.h"
#include "platform/sim/SimDesktop.h"
#include "programs/ProgramsPageModel.h"
#include "programs/views/ProgramsContent.h"
#include "programs/views/UninstallSheet.h"
#include "ui/StatTile.h"

#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace ProgramsFixture;

namespace {

class ProgramsPageTest : public TempHomeTest
{
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        Dispatch::setMain(&clock);
        Desktop::setShared(&desktop);
        R = scratch() + "/R";
        layout = selfTestRoot(R);
        store = std::make_unique<ProgramsStore>(ProgramsRoots::testRoots(R));
        store->setWorkExecutor([this](std::function<void()> fn) { work.append(std::move(fn)); });
    }
    void TearDown() override
    {
        page.reset();
        store.reset();
        Desktop::setShared(nullptr);
        Dialogs::setShared(nullptr);
        TempHomeTest::TearDown();
    }
    void settle()
    {
        for (int i = 0; i < 6; ++i) {
            while (!work.isEmpty())
                work.takeFirst()();
            clock.runPending();
        }
    }

    Dispatch::ManualScheduler clock;
    SimDesktop desktop;
    QList<std::function<void()>> work;
    QString R;
    SelfTestLayout layout;
    std::unique_ptr<ProgramsStore> store;
    std::unique_ptr<ProgramsContent> page;
};

} // namespace

TEST(ProgramsPageModelTest, TextsAndFilters)
{
    const QDateTime now(QDate(2026, 3, 10), QTime(12, 0));
    EXPECT_EQ(ProgramsPageModel::lastUseText(now.addSecs(-3600), now), "Bugün");
    EXPECT_EQ(ProgramsPageModel::lastUseText(now.addDays(-1), now), "Dün");
    EXPECT_EQ(ProgramsPageModel::lastUseText(now.addDays(-6), now), "6 gün önce");
    EXPECT_EQ(ProgramsPageModel::lastUseText(std::nullopt, now), "—");
    EXPECT_NE(ProgramsPageModel::lastUseText(now.addDays(-30), now), "30 gün önce");

    QList<ProgramInfo> apps = {{"/A/Editor.app", "Editor", "com.ornek.editor"},
                               {"/S/Sys.app", "Sys", "com.ornek.sys"}};
    apps[1].isProtected = true;
    const QHash<QString, QString> developers = {{"/A/Editor.app", "Ornek Ltd"}};
    auto names = [&](const QString &query, std::optional<ProgramSource> source) {
        QStringList result;
        for (const ProgramInfo &app : ProgramsPageModel::filtered(apps, developers, query, source))
            result << app.name;
        return result;
    };
    EXPECT_EQ(names("EDIT", std::nullopt), QStringList{"Editor"});
    EXPECT_EQ(names("ornek ltd", std::nullopt), QStringList{"Editor"});
    EXPECT_EQ(names("ornek.sys", std::nullopt), QStringList{"Sys"});
    EXPECT_EQ(names(" ", std::nullopt), (QStringList{"Editor", "Sys"}));
    EXPECT_EQ(names("", ProgramSource::system), QStringList{"Sys"});
    EXPECT_EQ(ProgramsPageModel::sizeText({}, "/x"), "…");

    EXPECT_EQ(ProgramsPageModel::shownAdminCommand({"/Library/Caches/com.ornek.deneme"}, "/Users/kullanici"),
              "sudo /bin/sh -c '/bin/mv /Library/Caches/com.ornek.deneme "
              "'\\''/Users/kullanici/.Trash/com.ornek.deneme "
              "(Tessaran <tarih>)'\\'''");
    EXPECT_EQ(ProgramsPageModel::testModeNotice(ProgramsRoots::testRoots("/tmp/R")),
              "Deneme kipi: kök /tmp/R — Çöp yerine Trash klasörü; brew ve yönetici komutu çalıştırılmaz.");
}

TEST_F(ProgramsPageTest, UninstallFlagOpensTheSheetAndMovesTheApp)
{
    LaunchArgs::set({"Tessaran", "--programs-root", R, "--programs-uninstall", "com.ornek.deneme"});
    page = std::make_unique<ProgramsContent>(*store);
    page->resize(900, 700);
    page->show();
    settle();
    UninstallSheet *sheet = page->sheet();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(page->selection(), layout.app);
    EXPECT_EQ(sheet->selected(),
              QSet<QString>(layout.certainUserLeftovers.begin(), layout.certainUserLeftovers.end()));
    EXPECT_EQ(page->findChild<QLabel *>("testModeNotice")->isVisible(), true);
    EXPECT_EQ(page->findChild<StatTile *>("brewTile")->value(), "—");

    // A running copy at the plan's path blocks the move; one elsewhere does not.
    auto *move = sheet->findChild<QPushButton *>("moveToTrash");
    desktop.launchApp(
        {.pid = 501, .bundleID = "com.ornek.deneme", .bundlePath = QString("/elsewhere/Deneme.app")});
    EXPECT_TRUE(move->isEnabled());
    desktop.launchApp({.pid = 502, .bundleID = "com.ornek.deneme", .bundlePath = layout.app});
    EXPECT_FALSE(move->isEnabled());
    desktop.quitApp(502);
    QCoreApplication::processEvents();
    EXPECT_TRUE(move->isEnabled());

    // Copy and the administrator section.
    sheet->findChild<QPushButton *>("copyAdminCommand")->click();
    EXPECT_EQ(Pasteboard::general().string(), sheet->shownCommand());
    EXPECT_TRUE(sheet->shownCommand().contains("(Tessaran <tarih>)"));
    sheet->findChild<QPushButton *>("removeAsAdmin")->click();
    EXPECT_TRUE(sheet->findChild<QLabel *>("lastAdminCommand")->isVisibleTo(sheet));
    EXPECT_EQ(store->message(), "Deneme kipi: yönetici komutu çalıştırılmadı.");

    move->click();
    settle();
    EXPECT_FALSE(QFile::exists(layout.app));
    EXPECT_TRUE(QFile::exists(R + "/Trash/Deneme.app"));
    EXPECT_EQ(store->message(),
              "“Deneme” ve 3 artık Çöp Sepeti'ne taşındı. Geri almak için Çöp Sepeti › Geri Koy.");
    EXPECT_TRUE(page->findChild<QLabel *>("programsMessage")->isVisible());
}

TEST_F(ProgramsPageTest, OrphansTabScansTicksAndMoves)
{
    LaunchArgs::set({"Tessaran", "--programs-root", R, "--programs-tab", "orphans"});
    page = std::make_unique<ProgramsContent>(*store);
    page->show();
    EXPECT_TRUE(store->orphanScanning());
    settle();
    EXPECT_EQ(page->orphanSelection(), (QSet<QString>{"com.eski.uygulama", "com.kayip.ajan"}));
    page->findChild<QPushButton *>("orphansNone")->click();
    EXPECT_TRUE(page->orphanSelection().isEmpty());
    store->scanOrphans(); // an unchanged rescan keeps the ticks
    settle();
    EXPECT_TRUE(page->orphanSelection().isEmpty());

    store->scanOrphans();
    QFile::remove(layout.uncertainOrphanItems[0]); // a changed list ticks the certain groups again
    settle();
    EXPECT_EQ(page->orphanSelection().size(), 2);
    ScriptedDialogs dialogs;
    Dialogs::setShared(&dialogs);
    page->findChild<QPushButton *>("moveOrphans")->click();
    settle();
    EXPECT_EQ(store->message(), "3 artık Çöp Sepeti'ne taşındı.");
    EXPECT_TRUE(QFile::exists(R + "/Trash/com.kayip.ajan.plist"));
}
