#include "permissions/views/PermissionsContent.h"

#include "LookShots.h"
#include "PageAudit.h"
#include "PermissionsPageFixture.h"
#include "permissions/TCCCommands.h"
#include "permissions/views/CountBadge.h"
#include "permissions/views/FullDiskAccessPage.h"
#include "permissions/views/PermissionEntryRow.h"
#include "permissions/views/PermissionsDetailPane.h"
#include "permissions/views/PermissionsListPane.h"
#include "permissions/views/PermissionsMessageBar.h"
#include "permissions/views/PermissionsToolbar.h"
#include "permissions/views/StalePermissionCard.h"
#include "platform/AccessibilityTrust.h"
#include "platform/Pasteboard.h"
#include "platform/SystemSettings.h"
#include "ui/Appearance.h"
#include "ui/KitLabel.h"
#include "ui/SearchField.h"

#include <QCheckBox>
#include <QFontInfo>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <gtest/gtest.h>

class PermissionsContentTest : public PermissionsPageTest
{
protected:
    std::unique_ptr<PermissionsContent> openPage(QSize size = QSize(900, 600))
    {
        if (!store)
            makeStoreAndHealth();
        auto page = std::make_unique<PermissionsContent>(*store, *health, dialogs, Pasteboard::general());
        page->resize(size);
        page->show();
        settle();
        return page;
    }

    static QAction *menuAction(PermissionEntryRow *row, const QString &text)
    {
        for (QAction *a : row->menu()->actions()) {
            if (a->text() == text)
                return a;
        }
        return nullptr;
    }

    static PermissionEntryRow *rowOf(PermissionsContent &page, const QString &service)
    {
        for (auto *row : page.detailPane()->findChildren<PermissionEntryRow *>()) {
            if (row->entry().service == service)
                return row;
        }
        return nullptr;
    }
};

TEST_F(PermissionsContentTest, ApplicationViewFromAFixtureDatabase)
{
    useFixtureDatabase();
    auto page = openPage();
    EXPECT_TRUE(store->fullDiskAccess());
    EXPECT_TRUE(page->toolbar()->isVisible());
    EXPECT_FALSE(page->fullDiskAccessPage()->isVisible());
    // Apple's applications and the system's tools are left out while the box is off.
    // More grants first; equal counts by identifier, punctuation before letters.
    EXPECT_EQ(page->listPane()->rowIds(), (QStringList{"com.example.zoom", "/usr/local/bin/node",
                                                       "com.example.editor", "com.zelvantoria.quorrendel"}));
    EXPECT_EQ(page->toolbar()->countsLabel()->text(), "4 uygulama · 5 izin");
    EXPECT_EQ(page->findChild<QLabel *>("dryRunNote")->text(),
              "Deneme kipi: " + PermissionsStore::userDB() + " — tccutil çalıştırılmaz.");
    // Nothing chosen: the pane shows the first application, the list highlights none.
    EXPECT_EQ(page->detailPane()->shownID(), "com.example.zoom");
    EXPECT_EQ(page->listPane()->highlighted(), "");

    page->toolbar()->appleBox()->click();
    EXPECT_TRUE(page->showApple());
    EXPECT_EQ(page->listPane()->rowIds().size(), 6);
    EXPECT_EQ(page->toolbar()->countsLabel()->text(), "6 uygulama · 7 izin");

    // A chosen Apple application keeps its details after the box is switched off.
    page->listPane()->choose("com.apple.FaceTime");
    EXPECT_EQ(page->appSel(), std::optional<QString>("com.apple.FaceTime"));
    page->toolbar()->appleBox()->click();
    EXPECT_FALSE(page->listPane()->rowIds().contains("com.apple.FaceTime"));
    EXPECT_EQ(page->detailPane()->shownID(), "com.apple.FaceTime");
    EXPECT_EQ(page->listPane()->highlighted(), "");
}

TEST_F(PermissionsContentTest, SmallTextsAreAsSmallAsTheirNeighbours)
{
    // The count badges (10.5 points) and the identifier under the application's name (11 points)
    // are the kit's sizes, as the rows' detail lines (11 points) are.
    useFixtureDatabase();
    auto page = openPage();
    page->listPane()->choose("com.example.zoom");
    settle();
    auto *detail = page->detailPane()->findChild<KitLabel *>(QStringLiteral("entryDetail"));
    auto *id = page->detailPane()->findChild<KitLabel *>(QStringLiteral("detailID"));
    auto *badge = page->listPane()->findChild<CountBadge *>();
    ASSERT_NE(detail, nullptr);
    ASSERT_NE(id, nullptr);
    ASSERT_NE(badge, nullptr);
    const int detailPixels = QFontInfo(detail->font()).pixelSize();
    EXPECT_EQ(QFontInfo(id->font()).pixelSize(), detailPixels);
    EXPECT_LE(QFontInfo(badge->badgeFont()).pixelSize(), detailPixels);
}

TEST_F(PermissionsContentTest, FilterIsPlainLowerCasedContainment)
{
    useFixtureDatabase();
    auto page = openPage();
    struct Case
    {
        QString query;
        QStringList expected;
    };
    const Case cases[] = {
        {"ZOOM", {"com.example.zoom"}},
        {"zoom", {"com.example.zoom"}},
        {"com.exa", {"com.example.zoom", "com.example.editor"}},
        {"NODE", {"/usr/local/bin/node"}},
        {"öde", {}},
        {"", {"com.example.zoom", "/usr/local/bin/node", "com.example.editor", "com.zelvantoria.quorrendel"}},
    };
    for (const Case &c : cases) {
        page->setQuery(c.query);
        EXPECT_EQ(page->listPane()->rowIds(), c.expected) << c.query.toStdString();
    }
    page->setQuery("öde");
    EXPECT_EQ(page->listPane()->emptyText()->text(), "Kayıt yok");
    EXPECT_TRUE(page->listPane()->emptyText()->isVisible());
    EXPECT_EQ(page->toolbar()->countsLabel()->text(), "4 uygulama · 5 izin")
        << "the counts ignore the search";

    // The service view matches the Turkish title or the identifier.
    page->setView(PermView::service);
    page->setQuery("mikrofon");
    EXPECT_EQ(page->listPane()->rowIds(), QStringList{"kTCCServiceMicrophone"});
    page->setQuery("Microphone");
    EXPECT_EQ(page->listPane()->rowIds(), QStringList{"kTCCServiceMicrophone"});
}

TEST_F(PermissionsContentTest, ServiceViewFromTheLaunchFlags)
{
    useFixtureDatabase({"--perm-view", "service", "--perm-select", "kTCCServiceMicrophone"});
    auto page = openPage();
    EXPECT_EQ(page->view(), PermView::service);
    EXPECT_EQ(page->serviceSel(), std::optional<QString>("kTCCServiceMicrophone"));
    EXPECT_EQ(page->listPane()->highlighted(), "kTCCServiceMicrophone");
    EXPECT_EQ(page->detailPane()->shownID(), "kTCCServiceMicrophone");
    // The primary services plus Reminders (it has a row), in catalog order.
    const QStringList ids = page->listPane()->rowIds();
    EXPECT_EQ(ids.size(), 15);
    EXPECT_TRUE(ids.contains("kTCCServiceReminders"));
    EXPECT_TRUE(ids.contains("Location"));
    // Location has no count badge; the others do.
    const int location = int(ids.indexOf("Location"));
    auto *list = page->listPane()->list();
    EXPECT_EQ(list->itemWidget(list->item(location))->findChildren<QWidget *>("countBadge").size(), 0);
    EXPECT_EQ(list->itemWidget(list->item(0))->findChildren<QWidget *>("countBadge").size(), 1);

    page->setServiceSel("Location");
    EXPECT_NE(page->detailPane()->findChild<QWidget *>("locationNote"), nullptr);
    page->setServiceSel("kTCCServiceAddressBook");
    EXPECT_NE(page->detailPane()->findChild<QWidget *>("noRecordsNote"), nullptr);
    page->setServiceSel("kTCCServiceNowhere");
    EXPECT_EQ(page->detailPane()->placeholder(), "Soldan bir izin seç");
}

TEST_F(PermissionsContentTest, LaunchFlagEdgeCases)
{
    launch.set({"Tessaran", "--perm-view", "Service", "--perm-select"});
    EXPECT_EQ(PermissionsContent::launchView(), PermView::app);
    EXPECT_FALSE(PermissionsContent::launchSelection().has_value());
    EXPECT_EQ(PermissionsContent::launchService(), "kTCCServiceCamera");
}

TEST_F(PermissionsContentTest, RowsMenusAndChips)
{
    SystemSettings::setAvailable(true);
    useFixtureDatabase();
    makeStoreAndHealth();
    // The program's own granted Accessibility record while its grant is stale.
    AccessibilityTrust::setTrusted(true);
    taps.setTapCreationFails(true);
    auto page = openPage();
    ASSERT_EQ(health->accessibility(), PermHealth::stale);
    EXPECT_TRUE(page->findChild<StalePermissionCard *>("staleAccessibilityCard")->isVisible());
    EXPECT_FALSE(page->findChild<StalePermissionCard *>("staleScreenCard")->isVisible());

    page->setAppSel("com.zelvantoria.quorrendel");
    PermissionEntryRow *own = rowOf(*page, "kTCCServiceAccessibility");
    ASSERT_NE(own, nullptr);
    EXPECT_NE(own->findChild<QWidget *>("staleChip"), nullptr);

    // An automation row names its target after an arrow.
    page->setAppSel("com.example.editor");
    PermissionEntryRow *automation = rowOf(*page, "kTCCServiceAppleEvents");
    ASSERT_NE(automation, nullptr);
    EXPECT_EQ(automation->findChild<QLabel *>("entryTitle")->text(), "Otomasyon → com.apple.finder");
    EXPECT_EQ(automation->findChild<QWidget *>("staleChip"), nullptr);

    // A tool given by its path: no reset, no reset-all, the note about tools; copying its id copies the path.
    page->setAppSel("/usr/local/bin/node");
    EXPECT_EQ(page->detailPane()->findChild<QPushButton *>("resetAllButton"), nullptr);
    EXPECT_NE(page->detailPane()->findChild<QWidget *>("toolNote"), nullptr);
    PermissionEntryRow *tool = rowOf(*page, "kTCCServiceAccessibility");
    ASSERT_NE(tool, nullptr);
    QAction *none = menuAction(tool, "Sıfırlanamaz (paket kimliği yok)");
    ASSERT_NE(none, nullptr);
    EXPECT_FALSE(none->isEnabled());
    EXPECT_EQ(menuAction(tool, "İzni Sıfırla…"), nullptr);
    menuAction(tool, "Kimliği Kopyala")->trigger();
    EXPECT_EQ(Pasteboard::general().string(), std::optional<QString>("/usr/local/bin/node"));

    // The copied command is the one the confirmation shows.
    page->setAppSel("com.example.zoom");
    PermissionEntryRow *camera = rowOf(*page, "kTCCServiceCamera");
    ASSERT_NE(camera, nullptr);
    menuAction(camera, "Sıfırlama Komutunu Kopyala")->trigger();
    EXPECT_EQ(Pasteboard::general().string(),
              std::optional<QString>("tccutil reset Camera com.example.zoom"));
    EXPECT_TRUE(camera->findChild<QLabel *>("entryDetail")
                    ->text()
                    .endsWith(" · Uygulama kamerayı açıp görüntü alabilir."));
    menuAction(camera, "Ayarlarda Aç")->trigger();
    EXPECT_EQ(SystemSettings::openedURLs().last(),
              "x-apple.systempreferences:com.apple.preference.security?Privacy_Camera");

    // System rows say so in their hover help only.
    page->setView(PermView::service);
    page->setServiceSel("kTCCServiceScreenCapture");
    PermissionEntryRow *screen = rowOf(*page, "kTCCServiceScreenCapture");
    ASSERT_NE(screen, nullptr);
    EXPECT_FALSE(screen->findChild<QLabel *>("entryDetail")->toolTip().contains("sistem veritabanı"));
    EXPECT_EQ(screen->findChild<QLabel *>("entryDetail")->text(), "com.example.zoom");
}

TEST_F(PermissionsContentTest, ResetAskedConfirmedAndSentAsADryRun)
{
    useFixtureDatabase();
    auto page = openPage();
    page->setAppSel("com.example.zoom");
    PermissionEntryRow *camera = rowOf(*page, "kTCCServiceCamera");
    ASSERT_NE(camera, nullptr);

    // Cancelled: nothing happens.
    dialogs.queueAlertAnswer(PermissionsContent::ResetAnswer::cancel);
    menuAction(camera, "İzni Sıfırla…")->trigger();
    settle();
    ASSERT_EQ(dialogs.alerts().size(), 1);
    EXPECT_EQ(dialogs.alerts().first().messageText, "“com.example.zoom” için Kamera izni sıfırlansın mı?");
    EXPECT_EQ(dialogs.alerts().first().buttons, (QStringList{"İzni Sıfırla", "Vazgeç"}));
    EXPECT_TRUE(dialogs.alerts().first().informativeText.endsWith(
        "Çalıştırılacak komut:\ntccutil reset Camera com.example.zoom"));
    EXPECT_FALSE(store->message().has_value());
    EXPECT_FALSE(page->pending().has_value());

    // Confirmed: a dry run reports the command.
    camera = rowOf(*page, "kTCCServiceCamera");
    dialogs.queueAlertAnswer(PermissionsContent::ResetAnswer::reset);
    menuAction(camera, "İzni Sıfırla…")->trigger();
    settle();
    EXPECT_EQ(
        store->message(),
        std::optional<QString>("Deneme kipi: komut çalıştırılmadı — tccutil reset Camera com.example.zoom"));
    EXPECT_FALSE(page->pending().has_value());
    EXPECT_TRUE(page->messageBar()->isVisible());
    EXPECT_EQ(page->messageBar()->text(), *store->message());

    // Reset all, from the header.
    dialogs.queueAlertAnswer(PermissionsContent::ResetAnswer::reset);
    page->detailPane()->findChild<QPushButton *>("resetAllButton")->click();
    settle();
    EXPECT_EQ(dialogs.alerts().last().messageText, "“com.example.zoom” için bütün izinler sıfırlansın mı?");
    EXPECT_EQ(
        store->message(),
        std::optional<QString>("Deneme kipi: komut çalıştırılmadı — tccutil reset All com.example.zoom"));

    page->messageBar()->closeButton()->click();
    EXPECT_FALSE(store->message().has_value());
    EXPECT_FALSE(page->messageBar()->isVisible());
}

// Here no settings application and no privacy database exist: the page says what is simulated and
// offers no button that would lead nowhere.
TEST_F(PermissionsContentTest, WithoutADatabaseThePageSaysWhatIsSimulated)
{
    auto page = openPage();
    FullDiskAccessPage *face = page->fullDiskAccessPage();
    ASSERT_TRUE(face->isVisible());
    bool saysWhy = false;
    for (QLabel *label : face->findChildren<QLabel *>()) {
        saysWhy = saysWhy || (label->isVisible() && label->text().contains("Linux"));
        EXPECT_FALSE(label->text().contains("Gizlilik ve Güvenlik")) << label->text().toStdString();
        EXPECT_FALSE(label->text().contains("Tam Disk Erişimi'nden")) << label->text().toStdString();
    }
    EXPECT_TRUE(saysWhy) << "the empty list says why";
    // The own permissions are simulated, and one line says so.
    const QList<QLabel *> notes = face->findChildren<QLabel *>("simulationText");
    ASSERT_EQ(notes.size(), 1);
    EXPECT_TRUE(notes.first()->isVisible());
    EXPECT_TRUE(notes.first()->text().startsWith("Benzetim: ")) << notes.first()->text().toStdString();
    EXPECT_EQ(face->findChildren<QWidget *>(QRegularExpression("^ownRow_")).size(), 10);
    EXPECT_TRUE(face->findChildren<QPushButton *>("openSettings").isEmpty());
    // No way to settings panes that do not exist.
    EXPECT_FALSE(face->openButton()->isVisible());
    for (QWidget *tile : face->findChildren<QWidget *>(QRegularExpression("^settingsTile_")))
        EXPECT_FALSE(tile->isVisible()) << tile->objectName().toStdString();
    EXPECT_TRUE(face->retryButton()->isVisible());
    EXPECT_TRUE(SystemSettings::openedURLs().isEmpty());
    // The permission pages' heading stays, and one line says why nothing opens them.
    QLabel *none = face->findChild<QLabel *>("noSettingsNote");
    ASSERT_NE(none, nullptr);
    EXPECT_TRUE(none->isVisible());
    EXPECT_TRUE(none->text().contains("ayarlar uygulaması yok")) << none->text().toStdString();
}

TEST_F(PermissionsContentTest, WithoutFullDiskAccess)
{
    SystemSettings::setAvailable(true);
    auto page = openPage();
    EXPECT_FALSE(store->fullDiskAccess());
    EXPECT_TRUE(page->fullDiskAccessPage()->isVisible());
    EXPECT_FALSE(page->toolbar()->isVisible());
    EXPECT_FALSE(page->listPane()->isVisible());
    EXPECT_EQ(page->fullDiskAccessPage()->findChildren<QWidget *>(QRegularExpression("^ownRow_")).size(), 10);
    EXPECT_EQ(
        page->fullDiskAccessPage()->findChildren<QWidget *>(QRegularExpression("^settingsTile_")).size(), 14);

    page->fullDiskAccessPage()->openButton()->click();
    EXPECT_EQ(SystemSettings::openedURLs().last(),
              "x-apple.systempreferences:com.apple.preference.security?Privacy_AllFiles");

    // Granting access and trying again switches to the browser.
    QDir().mkpath(home() + "/Library/Application Support/com.apple.TCC");
    page->fullDiskAccessPage()->retryButton()->click();
    settle();
    EXPECT_TRUE(store->fullDiskAccess());
    EXPECT_TRUE(page->toolbar()->isVisible());
    EXPECT_EQ(page->listPane()->emptyText()->text(), "Okunamadı") << "the user database is missing";
    EXPECT_TRUE(page->listPane()->emptyText()->isVisible());
}

// Each state, light and dark: the page fits, and the picture saved for a person to look at shows
// more than one flat colour.
TEST_F(PermissionsContentTest, Screenshots)
{
    const auto shoot = [this](PermissionsContent &page, const QString &name) {
        settle();
        PageAudit::shoot(page, name);
    };
    LookShots::eachLook([&](Appearance::Mode mode) {
        const QString suffix = mode == Appearance::Mode::dark ? "-dark" : "";
        launch.set({"Tessaran"});
        store.reset();
        health.reset();
        {
            auto page = openPage(QSize(860, 760));
            shoot(*page, "permissions-nofda" + suffix);
        }
        useFixtureDatabase();
        store.reset();
        health.reset();
        makeStoreAndHealth();
        taps.setTapCreationFails(true);
        auto page = openPage(QSize(860, 560));
        page->setAppSel("com.example.zoom");
        store->setMessage("Deneme kipi: komut çalıştırılmadı — tccutil reset Camera com.example.zoom");
        shoot(*page, "permissions-apps" + suffix);
        page->setView(PermView::service);
        page->setServiceSel("kTCCServiceAccessibility");
        page->toolbar()->appleBox()->click();
        shoot(*page, "permissions-services" + suffix);
        taps.setTapCreationFails(false);
    });
}

TEST_F(PermissionsContentTest, CountsWhileReading)
{
    useFixtureDatabase();
    makeStoreAndHealth();
    QList<std::function<void()>> held;
    store->setUtilityQueue([&](std::function<void()> fn) { held.append(std::move(fn)); });
    auto page = openPage();
    EXPECT_EQ(page->toolbar()->countsLabel()->text(), "Okunuyor…");
    EXPECT_FALSE(page->toolbar()->reloadButton()->isEnabled());
    EXPECT_FALSE(page->listPane()->emptyText()->isVisible()) << "no empty-list text before the first read";
    EXPECT_EQ(page->detailPane()->placeholder(), "Soldan bir uygulama seç");
    ASSERT_EQ(held.size(), 1);
    held.takeFirst()();
    settle();
    EXPECT_EQ(page->toolbar()->countsLabel()->text(), "4 uygulama · 5 izin");
    EXPECT_TRUE(page->toolbar()->reloadButton()->isEnabled());

    // A later reload keeps the numbers and the rows while it reads.
    page->toolbar()->reloadButton()->click();
    EXPECT_EQ(held.size(), 1);
    EXPECT_EQ(page->toolbar()->countsLabel()->text(), "4 uygulama · 5 izin");
    EXPECT_EQ(page->listPane()->rowIds().size(), 4);
    EXPECT_FALSE(page->toolbar()->reloadButton()->isEnabled());
    held.takeFirst()();
    settle();
    EXPECT_TRUE(page->toolbar()->reloadButton()->isEnabled());
}

TEST(PermissionsToolbarLayout, CountsKeepTheirWidthAndTheRowsFollowTheWidth)
{
    const QString counts = QStringLiteral("128 uygulama · 1024 izin");
    const QString reading = QStringLiteral("Okunuyor…");
    struct Case
    {
        int width;
        QString text;
        bool oneRow;
    };
    // The choice is made with the text's real width: at 600 the short text fits, the long one not.
    for (const Case &c : {Case{796, counts, true}, Case{600, reading, true}, Case{600, counts, false},
                          Case{560, counts, false}}) {
        SCOPED_TRACE(QStringLiteral("%1 at %2").arg(c.text).arg(c.width).toStdString());
        PermissionsToolbar bar;
        bar.setState(PermView::app, false, QString(), c.text, false);
        bar.resize(c.width, bar.sizeHint().height());
        bar.show();
        QCoreApplication::processEvents();
        QLabel *label = bar.countsLabel();
        EXPECT_TRUE(label->isVisible());
        EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(c.text));
        EXPECT_EQ(bar.isWide(), c.oneRow);
        const QRect search(bar.searchField()->mapTo(&bar, QPoint(0, 0)), bar.searchField()->size());
        const QRect text(label->mapTo(&bar, QPoint(0, 0)), label->size());
        EXPECT_LE(bar.reloadButton()->mapTo(&bar, QPoint(bar.reloadButton()->width(), 0)).x(), c.width);
        if (c.oneRow)
            EXPECT_GT(search.left(), text.right());
        else
            EXPECT_GT(search.top(), text.bottom()) << "the filters go on a second row";
    }
}

TEST_F(PermissionsContentTest, LongClientIdentifierIsCutInTheMiddle)
{
    const QString client = QStringLiteral("com.example.a-very-long-company-name.helper-application.agent");
    const QString path = makeDatabase(scratch() + QStringLiteral("/long.db"),
                                      {QStringLiteral("('kTCCServiceCamera', '%1', 0, 2, 'UNUSED', 1)").arg(client)});
    launch.set({QStringLiteral("Tessaran"), QStringLiteral("--tcc-db"), path});
    auto page = openPage(QSize(576, 500));
    page->setAppSel(client);
    settle();
    auto *id = page->detailPane()->findChild<KitLabel *>(QStringLiteral("detailID"));
    ASSERT_NE(id, nullptr);
    EXPECT_EQ(id->text(), client);
    const QString shown = id->shownText();
    EXPECT_TRUE(shown.contains(QChar(0x2026))) << shown.toStdString();
    EXPECT_TRUE(shown.startsWith(QStringLiteral("com.")));
    EXPECT_TRUE(shown.endsWith(QStringLiteral(".agent")));
    EXPECT_TRUE(page->detailPane()->findChild<QPushButton *>(QStringLiteral("resetAllButton"))->text().size() > 0)
        << "the button keeps its title; the identifier gives way";
}
