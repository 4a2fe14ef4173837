// The permissions page on this desktop: the permission store's answers listed and reset from the
// page (the real xdg-permission-store on a private bus), and the desktop's own settings
// application behind the links.
#include "LookShots.h"
#include "PageAudit.h"
#include "PermissionStoreBus.h"
#include "PermissionsPageFixture.h"
#include "permissions/PortalEntries.h"
#include "permissions/views/FullDiskAccessPage.h"
#include "permissions/views/PermissionEntryRow.h"
#include "permissions/views/PermissionsContent.h"
#include "permissions/views/PermissionsDetailPane.h"
#include "permissions/views/PermissionsListPane.h"
#include "platform/AppPaths.h"
#include "platform/Pasteboard.h"
#include "platform/PortalPermissions.h"
#include "platform/ToolPaths.h"
#include "permissions/views/PermissionsToolbar.h"
#include <QCheckBox>
#include "ui/Appearance.h"

#include <QFile>
#include <QProcess>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

class PermissionsDesktopPageTest : public PermissionsPageTest
{
protected:
    std::unique_ptr<PermissionsContent> openPage()
    {
        makeStoreAndHealth();
        auto page = std::make_unique<PermissionsContent>(*store, *health, dialogs, Pasteboard::general());
        page->resize(900, 600);
        page->show();
        settle();
        return page;
    }

    static bool labelShows(QWidget *root, const QString &name)
    {
        auto *label = root->findChild<QLabel *>(name);
        return label && label->isVisible();
    }
};

TEST_F(PermissionsDesktopPageTest, TheStoresAnswersAreListedAndResetFromThePage)
{
    if (!PermissionStoreBus::installed())
        GTEST_SKIP() << "xdg-permission-store is not installed (package xdg-desktop-portal)";
    PermissionStoreBus bus(scratch(), AppPaths::dataHome());
    ASSERT_TRUE(bus.start());
    ASSERT_TRUE(bus.set("devices", "camera", "org.example.Cam", {"yes"}));
    ASSERT_TRUE(bus.set("devices", "microphone", "org.example.Cam", {"yes"}));
    ASSERT_TRUE(bus.set("location", "location", "org.example.Maps", {"EXACT", "1700000000"}));

    // The desktop's settings application is there: the links name it, not an address.
    writeScript(programs() + "/flatseal", "exit 0\n");
    writeFile(AppPaths::dataHome() + "/applications/com.github.tchx84.Flatseal.desktop",
              "[Desktop Entry]\nType=Application\nName=Flatseal\nExec=flatseal\n");

    auto page = openPage();
    ASSERT_TRUE(page->listPane()->isVisible()) << "the browser, not the explanation";
    EXPECT_EQ(page->listPane()->rowIds(), (QStringList{"org.example.Cam", "org.example.Maps"}));
    // The store keeps sandboxed applications alone: no system filter that would change nothing;
    // and the whole list was read, so no line says it was cut.
    EXPECT_FALSE(page->toolbar()->appleBox()->isVisible());
    EXPECT_FALSE(page->notShownNote()->isVisible());
    // One calm line says where the list comes from and which services nothing keeps here.
    ASSERT_TRUE(page->desktopStoreNote()->isVisible());
    EXPECT_TRUE(page->desktopStoreNote()->text().contains("xdg-permission-store"));
    EXPECT_TRUE(page->desktopStoreNote()->text().contains("Erişilebilirlik"));
    EXPECT_FALSE(page->desktopStoreNote()->text().contains("Kamera"));

    // The services list holds what the store keeps; those it does not keep are named in the line
    // above, not listed as services nobody has asked for.
    QTest::mouseClick(page->toolbar()->segment(PermView::service), Qt::LeftButton);
    ASSERT_EQ(page->view(), PermView::service);
    const QStringList services = page->listPane()->rowIds();
    EXPECT_TRUE(services.contains("kTCCServiceCamera"));
    EXPECT_TRUE(services.contains("kTCCServiceMicrophone"));
    for (const QString &id : services)
        EXPECT_TRUE(PortalEntries::keyFor(id).has_value()) << id.toStdString();
    EXPECT_FALSE(services.contains("kTCCServiceAccessibility"));

    // A service the store keeps nothing for says so; the location lists its rows here.
    page->setView(PermView::service);
    page->setServiceSel("kTCCServiceAccessibility");
    EXPECT_NE(page->detailPane()->findChild<QWidget *>("noKeeperNote"), nullptr);
    EXPECT_EQ(page->detailPane()->findChild<QWidget *>("noRecordsNote"), nullptr);
    page->setServiceSel("Location");
    EXPECT_EQ(page->detailPane()->findChild<QWidget *>("locationNote"), nullptr);
    auto *why = page->detailPane()->findChild<QLabel *>("detailWhy");
    ASSERT_NE(why, nullptr);
    EXPECT_FALSE(why->text().contains("TCC")) << why->text().toStdString();
    EXPECT_EQ(page->detailPane()->findChildren<PermissionEntryRow *>().size(), 1);
    // A location grant says how exactly the application may know where the user is.
    auto *detail = page->detailPane()->findChild<QLabel *>("entryDetail");
    ASSERT_NE(detail, nullptr);
    EXPECT_TRUE(detail->text().contains("Doğruluk: tam konum")) << detail->text().toStdString();
    auto *link = page->detailPane()->findChild<QPushButton *>("settingsLink");
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->text(), "Ayarlarda Aç");
    EXPECT_EQ(link->toolTip(), "Flatseal açılır; izinler orada uygulama uygulama değiştirilir.");

    // "Tümünü Sıfırla…" confirmed: the application's answers leave the store.
    page->setView(PermView::app);
    page->setAppSel("org.example.Cam");
    auto *resetAll = page->detailPane()->findChild<QPushButton *>("resetAllButton");
    ASSERT_NE(resetAll, nullptr);
    EXPECT_EQ(resetAll->toolTip(), "Bütün izinleri sıfırla: flatpak permission-reset org.example.Cam");
    dialogs.queueAlertAnswer(PermissionsContent::ResetAnswer::reset);
    resetAll->click();
    settle();
    ASSERT_EQ(dialogs.alerts().size(), 1);
    EXPECT_TRUE(
        dialogs.alerts().first().informativeText.endsWith("flatpak permission-reset org.example.Cam"));
    EXPECT_TRUE(bus.lookup("devices", "camera").isEmpty());
    EXPECT_TRUE(bus.lookup("devices", "microphone").isEmpty());
    EXPECT_EQ(bus.lookup("location", "location").keys(), QStringList{"org.example.Maps"});
    EXPECT_EQ(page->listPane()->rowIds(), QStringList{"org.example.Maps"});

    // A store filled past what one read looks at: the page says how much it leaves out.
    QStringList flood;
    for (int i = 0; i < PortalPermissions::maxResources + 9; ++i)
        flood.append(QStringLiteral("r%1").arg(i));
    ASSERT_TRUE(bus.setMany("devices", flood, "org.example.Flood", {"yes"}));
    page->reloadAll();
    settle();
    ASSERT_TRUE(page->notShownNote()->isVisible());
    // The store keeps a resource whose last answer went (the camera, the microphone): 4107 of the
    // devices table and the location's one, 12 past the cut.
    EXPECT_EQ(page->notShownNote()->text(),
              "Liste eksik: izin deposundaki 12 kaynak daha gösterilmiyor (ilk 4096 kaynak okunur).");
}

// GNOME's own switches override every grant of their kind: where their schemas are installed
// (here the fixture's, read by the real gsettings on its keyfile backend) the page says a switch
// is off; without the schemas it says nothing.
TEST_F(PermissionsDesktopPageTest, TheDesktopsSwitchesThatOverrideEveryGrantAreSaid)
{
    if (!PermissionStoreBus::installed())
        GTEST_SKIP() << "xdg-permission-store is not installed (package xdg-desktop-portal)";
    const QString gsettings = TestSupport::hostProgram("gsettings");
    const QString compiler = TestSupport::hostProgram("glib-compile-schemas");
    ASSERT_FALSE(gsettings.isEmpty() || compiler.isEmpty()) << "libglib2.0-bin is not installed";
    PermissionStoreBus bus(scratch(), AppPaths::dataHome());
    ASSERT_TRUE(bus.start());
    ASSERT_TRUE(bus.set("devices", "camera", "org.example.Cam", {"yes"}));
    ASSERT_TRUE(bus.set("devices", "microphone", "org.example.Cam", {"yes"}));
    ASSERT_TRUE(bus.set("location", "location", "org.example.Maps", {"EXACT", "1700000000"}));

    // The keys as gsettings-desktop-schemas installs them (the location is off until turned on).
    const QString schemas = scratch() + "/schemas";
    writeFile(schemas + "/privacy.gschema.xml",
              "<schemalist>"
              "<schema id=\"org.gnome.desktop.privacy\" path=\"/org/gnome/desktop/privacy/\">"
              "<key name=\"disable-camera\" type=\"b\"><default>false</default></key>"
              "<key name=\"disable-microphone\" type=\"b\"><default>false</default></key></schema>"
              "<schema id=\"org.gnome.system.location\" path=\"/org/gnome/system/location/\">"
              "<key name=\"enabled\" type=\"b\"><default>false</default></key></schema>"
              "</schemalist>\n");
    QProcess compile;
    compile.start(compiler, {schemas});
    ASSERT_TRUE(compile.waitForFinished(30000) && compile.exitCode() == 0);
    struct Unset
    {
        ~Unset()
        {
            qunsetenv("GSETTINGS_SCHEMA_DIR");
            qunsetenv("GSETTINGS_BACKEND");
        }
    } unset;
    qputenv("GSETTINGS_SCHEMA_DIR", QFile::encodeName(schemas));
    qputenv("GSETTINGS_BACKEND", "keyfile");
    ToolPaths::set("gsettings", gsettings);
    const auto set = [&](const char *schema, const char *key, const char *value) {
        QProcess process;
        process.start(gsettings, {"set", schema, key, value});
        return process.waitForFinished(30000) && process.exitCode() == 0;
    };
    ASSERT_TRUE(set("org.gnome.desktop.privacy", "disable-camera", "true"));
    ASSERT_TRUE(set("org.gnome.system.location", "enabled", "true"));

    auto page = openPage();
    const auto note = [&](const QString &service) -> QString {
        page->setView(PermView::service);
        page->setServiceSel(service);
        auto *panel = page->detailPane()->findChild<QWidget *>("switchedOffNote");
        if (!panel)
            return {};
        auto *label = panel->findChild<QLabel *>();
        return label ? label->text() : QStringLiteral("?");
    };
    EXPECT_EQ(note("kTCCServiceCamera"),
              "Kamera GNOME'un gizlilik ayarlarında kapalı: hiçbir uygulamanın kamera izni şu an geçerli değil.");
    EXPECT_EQ(page->detailPane()->findChildren<PermissionEntryRow *>().size(), 1) << "the grant is still listed";
    page->resize(860, 560);
    settle();
    PageAudit::shoot(*page, "permissions-camera-switched-off-860x560");
    EXPECT_EQ(note("kTCCServiceMicrophone"), QString());
    EXPECT_EQ(note("Location"), QString());
    // The application's own page says which of its grants is not honoured.
    page->setView(PermView::app);
    page->setAppSel("org.example.Cam");
    const QList<QLabel *> appNotes = page->detailPane()->findChildren<QLabel *>("switchedOffNote");
    ASSERT_EQ(appNotes.size(), 1);
    EXPECT_TRUE(appNotes.first()->text().startsWith("Kamera ")) << appNotes.first()->text().toStdString();
    PageAudit::shoot(*page, "permissions-app-camera-switched-off-860x560");

    // Switched by the desktop: the page follows at its next read.
    ASSERT_TRUE(set("org.gnome.desktop.privacy", "disable-camera", "false"));
    ASSERT_TRUE(set("org.gnome.desktop.privacy", "disable-microphone", "true"));
    ASSERT_TRUE(set("org.gnome.system.location", "enabled", "false"));
    page->reloadAll();
    settle();
    EXPECT_EQ(note("kTCCServiceCamera"), QString());
    EXPECT_TRUE(note("kTCCServiceMicrophone").startsWith("Mikrofon "));
    EXPECT_EQ(note("Location"),
              "Konum hizmetleri GNOME'un gizlilik ayarlarında kapalı: hiçbir uygulamanın konum izni şu an geçerli "
              "değil.");

    // No schema, no switch: nothing is said.
    qputenv("GSETTINGS_SCHEMA_DIR", QFile::encodeName(scratch() + "/no-schemas"));
    page->reloadAll();
    settle();
    for (const char *service : {"kTCCServiceCamera", "kTCCServiceMicrophone", "Location"})
        EXPECT_EQ(note(service), QString()) << service;
}

TEST_F(PermissionsDesktopPageTest, TheDesktopsSettingsApplicationIsBehindTilesAndLinks)
{
    const QString log = scratch() + "/settings.log";
    writeScript(programs() + "/flatseal", "echo opened \"$@\" >> '" + log.toUtf8() + "'\n");
    writeFile(AppPaths::dataHome() + "/applications/com.github.tchx84.Flatseal.desktop",
              "[Desktop Entry]\nType=Application\nName=Flatseal\nExec=flatseal\n");

    auto page = openPage();
    FullDiskAccessPage *face = page->fullDiskAccessPage();
    ASSERT_TRUE(face->isVisible());
    EXPECT_FALSE(labelShows(face, "noSettingsNote"));
    EXPECT_TRUE(face->openButton()->isVisible());
    EXPECT_EQ(face->openButton()->text(), "İzin Ayarlarını Aç");
    const QList<QWidget *> tiles = face->findChildren<QWidget *>(QRegularExpression("^settingsTile_"));
    ASSERT_EQ(tiles.size(), 14);
    for (QWidget *tile : tiles)
        EXPECT_TRUE(tile->isVisible()) << tile->objectName().toStdString();
    EXPECT_EQ(face->findChildren<QPushButton *>("openSettings").size(), 10) << "each own permission's link";
    // The page ends with the tiles: no blank to scroll through below them.
    QWidget *grid = face->findChild<QWidget *>("settingsTiles");
    ASSERT_NE(grid, nullptr);
    const int gridEnd = grid->mapTo(face->widget(), QPoint(0, grid->height())).y();
    EXPECT_LE(face->widget()->height() - std::max(gridEnd, face->viewport()->height()), 16)
        << face->widget()->height() << " for tiles ending at " << gridEnd;

    face->openButton()->click();
    // The shell makes the file before it writes the line: wait for the whole line.
    QByteArray written;
    EXPECT_TRUE(TestWait::until([&] {
        QFile f(log);
        written = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        return written.endsWith('\n');
    }));
    EXPECT_EQ(written, "opened\n");
}

// The page on the permission store, light and dark, at both window sizes: it fits, and the
// pictures are saved for a person to look at.
TEST_F(PermissionsDesktopPageTest, Screenshots)
{
    if (!PermissionStoreBus::installed())
        GTEST_SKIP() << "xdg-permission-store is not installed (package xdg-desktop-portal)";
    PermissionStoreBus bus(scratch(), AppPaths::dataHome());
    ASSERT_TRUE(bus.start());
    ASSERT_TRUE(bus.set("devices", "camera", "org.example.Cam", {"yes"}));
    ASSERT_TRUE(bus.set("devices", "microphone", "org.example.Cam", {"no"}));
    ASSERT_TRUE(bus.set("devices", "speakers", "org.example.Cam", {"yes"}));
    ASSERT_TRUE(bus.set("location", "location", "org.example.Maps", {"CITY", "1700000000"}));
    ASSERT_TRUE(bus.set("notifications", "notification", "org.example.Chat", {"yes"}));
    // A settings application for the links and tiles (the pictures of the page without one are
    // the simulated world's).
    writeScript(programs() + "/flatseal", "exit 0\n");
    writeFile(AppPaths::dataHome() + "/applications/com.github.tchx84.Flatseal.desktop",
              "[Desktop Entry]\nType=Application\nName=Flatseal\nExec=flatseal\n");
    const auto shoot = [this](PermissionsContent &page, const QString &name) {
        settle();
        PageAudit::shoot(page, name);
    };
    LookShots::eachLookAndSize([&](Appearance::Mode mode, QSize size) {
        const QString suffix = QStringLiteral("-%1x%2%3")
                                   .arg(size.width())
                                   .arg(size.height())
                                   .arg(mode == Appearance::Mode::dark ? "-dark" : "");
        auto page = openPage();
        page->resize(size);
        page->setAppSel("org.example.Cam");
        shoot(*page, "permissions-store-apps" + suffix);
        page->setView(PermView::service);
        page->setServiceSel("kTCCServiceAccessibility");
        shoot(*page, "permissions-store-services" + suffix);
        page.reset();
        bus.stopStore();
        page = openPage();
        page->resize(size);
        shoot(*page, "permissions-store-missing" + suffix);
        QScrollBar *bar = page->fullDiskAccessPage()->verticalScrollBar();
        bar->setValue(bar->maximum());
        shoot(*page, "permissions-store-missing-tiles" + suffix);
        page.reset();
        ASSERT_TRUE(bus.startStore());
    });
}
