// The programs page in the main window, each tab light and dark, at the default and the minimum
// window size, with a populated world; saved under the temporary folder's "tessaran-shots" for a
// person to look at.
#include "../../support/LookShots.h"
#include "../../support/PageAudit.h"
#include "../../support/ScopedLaunchArgs.h"
#include "../../support/TestWait.h"
#include "../../support/WindowShots.h"
#include "../../ui/UiFixture.h"
#include "../ProgramsFixture.h"
#include "app/ModuleIds.h"
#include "platform/FileSystem.h"
#include "platform/Pasteboard.h"
#include "platform/ToolPaths.h"
#include "platform/Workspace.h"
#include "platform/sim/SimDesktop.h"
#include "programs/ProgramsStore.h"
#include "programs/views/ProgramsContent.h"
#include "programs/views/ProgramsAppsTab.h"
#include "programs/views/ProgramsOrphansTab.h"
#include "programs/views/UninstallSheet.h"
#include "shell/MainWindow.h"
#include "shell/PageSwitch.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QScopeGuard>
#include <QThread>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace ProgramsFixture;

namespace {

const char *kBrew = R"(
case "$*" in
  "list --cask --versions") printf 'firefox 120.0\n' ;;
  "info --json=v2 --installed --cask") printf '{"casks":[{"token":"firefox","name":["Firefox"],"installed":"120.0","artifacts":[{"app":["Firefox.app"]}]}]}' ;;
  "list --formula --versions") printf 'git 2.43.0\npython@3.12 3.12.1 3.12.0\nopenssl@3 3.2.0\nlibyaml 0.2.5\nnode 21.5.0\nsqlite 3.44.2\nPyQt 6.6\n' ;;
  "leaves") printf 'git\npython@3.12\nnode\nPyQt\n' ;;
esac
)";

// The main window's programs page shows this store while it lives.
struct ShownStore
{
    explicit ShownStore(ProgramsStore &store)
    {
        PageSwitch::registerPage(ModuleIds::programs,
                                 [&store](const ModuleDescriptor &, PageContext &context) {
                                     return new ProgramsContent(store, context.workspace, context.dialogs,
                                                                context.desktop, context.pasteboard);
                                 });
    }
    ~ShownStore() { PageSwitch::resetPages(); }
};

class ProgramsShots : public UiTest
{
protected:
    static QString shotPath(const QString &name)
    {
        return WindowShots::path(name);
    }

    // Applications of every source, leftovers and orphans, a brew with casks and formulae.
    void populate()
    {
        // This desktop's applications: entries owned by packages, a Flatpak and a user's own.
        const QString sys = root() + "/usr/share/applications";
        const QString dpkg = root() + "/var/lib/dpkg";
        QByteArray status;
        struct Packaged
        {
            const char *id, *name, *icon, *package, *version, *priority;
            int bytes;
        };
        const Packaged packaged[] = {
            {"firefox-esr", "Firefox ESR", "web-browser", "firefox-esr", "115.6.0esr-1~deb12u1", "optional",
             2'400'000},
            {"org.gnome.TextEditor", "Metin Düzenleyici", "accessories-text-editor", "gnome-text-editor",
             "43.2-1", "optional", 900'000},
            {"debian-xterm", "XTerm", "utilities-terminal", "xterm", "379-1", "optional", 300'000},
            {"org.gnome.Calculator", "Hesap Makinesi", "accessories-calculator", "gnome-calculator",
             "43.0.1-2", "optional", 450'000},
            {"vim", "Vim", "accessories-text-editor", "vim", "2:9.0.1378-2", "important", 600'000},
        };
        // A menu lists an entry whose program is there: each package's in the root's /usr/bin.
        const auto executable = [](const QString &path) {
            QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner);
        };
        for (const Packaged &p : packaged) {
            file(sys + "/" + p.id + ".desktop", QByteArray("[Desktop Entry]\nType=Application\nName=") +
                                                    p.name + "\nExec=/usr/bin/" + p.package + "\nIcon=" + p.icon +
                                                    "\n");
            executable(file(root() + "/usr/bin/" + p.package, "#!/bin/sh\n"));
            file(root() + "/usr/lib/" + p.package + "/data.bin", QByteArray(p.bytes, 'p'));
            file(dpkg + "/info/" + p.package + ".list", QByteArray("/usr/share/applications/") + p.id +
                                                            ".desktop\n/usr/lib/" + p.package +
                                                            "\n/usr/lib/" + p.package + "/data.bin\n/usr/bin/" +
                                                            p.package + "\n");
            status += QByteArray("Package: ") + p.package +
                      "\nStatus: install ok installed\nPriority: " + p.priority +
                      "\nArchitecture: amd64\nVersion: " + p.version + "\n\n";
        }
        file(dpkg + "/status", status);
        // Who made them, as their installed AppStream metadata says.
        const std::pair<const char *, const char *> makers[] = {{"firefox-esr", "Mozilla"},
                                                               {"org.gnome.TextEditor", "The GNOME Project"},
                                                               {"org.gnome.Calculator", "The GNOME Project"}};
        for (const auto &[id, maker] : makers)
            file(root() + "/usr/share/metainfo/" + id + ".metainfo.xml",
                 QByteArray("<component type=\"desktop-application\"><id>") + id + "</id><developer_name>" + maker +
                     "</developer_name><launchable type=\"desktop-id\">" + id +
                     ".desktop</launchable></component>\n");
        file(root() + "/var/lib/apt/lists/deb.debian.org_debian_dists_bookworm_InRelease",
             "-----BEGIN PGP SIGNED MESSAGE-----\nHash: SHA512\n\nOrigin: Debian\n");
        ToolPaths::set("apt-cache",
                       writeScript(scratch() + "/bin/apt-cache",
                                   "printf 'x:\\n  Version table:\\n *** 1 500\\n        500 "
                                   "http://deb.debian.org/debian bookworm/main amd64 Packages\\n'\n"));
        const QString flatpak = root() + "/var/lib/flatpak";
        const QString deploy = flatpak + "/app/org.gimp.GIMP/x86_64/stable/abc";
        file(deploy + "/files/bin/gimp", QByteArray(1'300'000, 'g'));
        file(deploy + "/files/share/metainfo/org.gimp.GIMP.metainfo.xml",
             "<component type=\"desktop-application\"><id>org.gimp.GIMP</id>"
             "<developer_name>The GIMP Team</developer_name></component>\n");
        QFile::link("x86_64/stable", flatpak + "/app/org.gimp.GIMP/current");
        QFile::link("abc", flatpak + "/app/org.gimp.GIMP/x86_64/stable/active");
        file(flatpak + "/exports/share/applications/org.gimp.GIMP.desktop",
             "[Desktop Entry]\nType=Application\nName=GIMP\nExec=/usr/bin/flatpak run --command=gimp "
             "org.gimp.GIMP\nIcon=insert-image\n");
        file(flatpak + "/repo/refs/remotes/flathub/app/org.gimp.GIMP/x86_64/stable", "abc\n");
        file(flatpak + "/repo/config", "[remote \"flathub\"]\nxa.title=Flathub\n");
        const QString own = home() + "/Programlar/Deneme";
        executable(file(own + "/deneme", QByteArray(180'000, 'd')));
        file(home() + "/.local/share/applications/com.ornek.deneme.desktop",
             "[Desktop Entry]\nType=Application\nName=Deneme\nExec=" + own.toUtf8() +
                 "/deneme\nIcon=applications-games\n");
        const QString lib = home() + "/Library";
        file(lib + "/Preferences/com.ornek.deneme.plist");
        file(lib + "/Caches/com.ornek.deneme/cache.db", QByteArray(30'000, 'c'));
        file(lib + "/Application Support/com.eski.uygulama/veri", QByteArray(48'000, 'e'));
        file(lib + "/Preferences/com.eski.uygulama.plist");
        file(lib + "/Preferences/com.iz.arac.plist");
        file(lib + "/Caches/com.silinmis.oyun.yardimci.cok.uzun.bir.kimlik/veri", QByteArray(700'000, 'o'));
        launchAgent(lib + "/LaunchAgents/com.kayip.ajan.plist", scratch() + "/yok/ajan");

        const QString brew = scratch() + "/brew";
        ToolPaths::set("brew", writeScript(brew + "/bin/brew", kBrew));
        ToolPaths::set("brew-local", scratch() + "/none-local");
        const std::pair<const char *, int> cellar[] = {
            {"git", 48'000'000}, {"python@3.12", 120'000}, {"openssl@3", 30'000}, {"node", 75'000}};
        for (const auto &[name, bytes] : cellar)
            file(brew + "/Cellar/" + name + "/1/data", QByteArray(bytes, 'b'));
    }

    // Runs the store's background work and the main queue until nothing is left to do.
    void settle(ProgramsStore &store)
    {
        int quiet = 0;
        const auto pass = [&] {
            scheduler.runPending();
            QApplication::processEvents();
            const bool busy = store.scanning() || store.sizing() || store.orphanScanning() ||
                              store.brew().kind == ProgramsStore::BrewState::loading || store.preparing();
            quiet = busy ? 0 : quiet + 1;
            QThread::msleep(10);
        };
        TestWait::stepUntil(pass, [&] { return quiet >= 5; }, 20000);
    }

    QImage shoot(MainWindow &window, QSize size, ProgramsStore &store)
    {
        window.setAttribute(Qt::WA_DeleteOnClose, false);
        window.resize(size);
        window.show();
        for (int pass = 0; pass < 2; ++pass) {
            settle(store);
            window.resize(size);
        }
        settle(store);
        return window.grab().toImage();
    }
};

TEST_F(ProgramsShots, TabsAndSheetLightAndDark)
{
    TESSARAN_PAGE_PLATFORM();
    populate();
    AppState &s = makeState();
    s.setModuleEnabled(QStringLiteral("programs"), true);
    s.setSelected(QStringLiteral("programs"));
    LookShots::eachLook([&](Appearance::Mode mode) {
        const QString dark = LookShots::suffix(mode);
        {
            ProgramsStore store(ProgramsRoots::standard(home()), noApplications());
            const ShownStore shown(store);
            for (const QSize size : LookShots::windowSizes) {
                for (const QString tab : {"apps", "formulae", "orphans"}) {
                    const ScopedLaunchArgs launch({"Tessaran", "--programs-tab", tab});
                    MainWindow window(&s);
                    const QImage img = shoot(window, size, store);
                    ASSERT_EQ(img.size(), size);
                    if (size == PageAudit::minimumWindow) {
                        PageAudit::expectFits(window, QStringLiteral("programs ") + tab + dark);
                        PageAudit::expectKitControls(window, QStringLiteral("programs ") + tab + dark);
                    }
                    if (tab == QLatin1String("apps")) {
                        // The other columns give up width before the names: each name stands whole
                        // beside its icon; in the larger window the developers' names are whole too.
                        auto *apps = window.findChild<ProgramsAppsTab *>();
                        ASSERT_TRUE(apps);
                        QTreeWidget *table = apps->table();
                        const QFontMetrics metrics(table->font());
                        for (int r = 0; r < table->topLevelItemCount(); ++r) {
                            const QTreeWidgetItem *item = table->topLevelItem(r);
                            const std::string at = item->text(0).toStdString() + " " +
                                                   std::to_string(size.width()) + dark.toStdString();
                            EXPECT_LE(metrics.horizontalAdvance(item->text(0)) + table->iconSize().width(),
                                      table->header()->sectionSize(0))
                                << at;
                            if (size != PageAudit::minimumWindow) {
                                EXPECT_LE(metrics.horizontalAdvance(item->text(5)), table->header()->sectionSize(5))
                                    << at;
                            }
                        }
                    }
                    img.save(shotPath(
                        QStringLiteral("programs-%1-%2%3.png").arg(tab).arg(size.width()).arg(dark)));
                    window.close();
                }
            }
        }
        {
            const QString R = scratch() + "/R" + dark;
            selfTestRoot(R);
            ProgramsStore store(ProgramsRoots::testRoots(R), noApplications());
            const ShownStore shown(store);
            const ScopedLaunchArgs launch(
                {"Tessaran", "--programs-root", R, "--programs-uninstall", "com.ornek.deneme"});
            MainWindow window(&s);
            const QImage img = shoot(window, QSize(860, 560), store);
            img.save(shotPath(QStringLiteral("programs-testmode-860%1.png").arg(dark)));
            auto *page = window.findChild<ProgramsContent *>();
            ASSERT_TRUE(page);
            ASSERT_TRUE(page->sheet());
            settle(store);
            // The sheet fits the smallest window, its texts whole.
            EXPECT_LE(page->sheet()->height(), window.height());
            PageAudit::expectFits(*page->sheet(), QStringLiteral("uninstall sheet") + dark);
            page->sheet()->grab().save(shotPath(QStringLiteral("programs-sheet%1.png").arg(dark)));
            page->sheet()->reject();
            // The orphans with the first group open, and a message under the tab.
            page->setTab(ProgramsTab::orphans);
            settle(store);
            ASSERT_FALSE(page->orphansTab()->rows().isEmpty());
            page->orphansTab()->rows().first()->chevron()->click();
            store.setMessage(
                QStringLiteral("“Deneme” ve 3 artık Çöp Sepeti'ne taşındı. Geri almak için Çöp Sepeti › "
                               "Geri Yükle."));
            settle(store);
            window.grab().save(shotPath(QStringLiteral("programs-orphans-open-860%1.png").arg(dark)));
            window.close();
        }
    });
}

// The sheet of a user's own application (it goes to the Trash with its program and leftovers) and
// of a packaged one (the package manager's command and what apt says would go with it).
TEST_F(ProgramsShots, DesktopApplicationSheets)
{
    TESSARAN_PAGE_PLATFORM();
    AppState &s = makeState();
    s.setModuleEnabled(QStringLiteral("programs"), true);
    s.setSelected(QStringLiteral("programs"));
    ToolPaths::set("apt-get",
                   writeScript(scratch() + "/apt-get",
                               "printf 'Remv libreoffice-calc [4:7.4]\\nRemv libreoffice-writer [4:7.4]\\n"
                               "Remv libreoffice-core [4:7.4]\\n'\n"));
    LookShots::eachLook([&](Appearance::Mode mode) {
        const QString dark = LookShots::suffix(mode);
        const QString R = scratch() + "/L" + dark;
        const QString H = R + "/home";
        ProgramInfo own;
        own.path = file(H + "/.local/share/applications/com.ornek.deneme.desktop");
        own.name = "Deneme";
        own.bundleID = "com.ornek.deneme.desktop";
        own.version = "2.1";
        own.executable = "deneme";
        own.programPath = file(H + "/Uygulamalar/deneme/deneme", QByteArray(1'800'000, 'p'));
        file(H + "/.config/com.ornek.deneme/ayarlar.ini");
        file(H + "/.cache/deneme/veri", QByteArray(240'000, 'c'));
        folder(H + "/.local/share/Deneme");
        file(H + "/.config/autostart/deneme-tepsi.desktop",
             "[Desktop Entry]\nType=Application\nName=Tepsi\nExec=" + own.programPath.toUtf8() +
                 " --tepsi\n");
        ProgramInfo packaged;
        packaged.path = file(R + "/usr/share/applications/libreoffice-core.desktop");
        packaged.name = "LibreOffice";
        packaged.bundleID = "libreoffice-core.desktop";
        packaged.version = "4:7.4.7-1";
        packaged.package = "libreoffice-core";
        packaged.executable = "libreoffice";
        folder(H + "/.config/libreoffice");

        ProgramsStore store(ProgramsRoots::testRoots(R), noApplications());
        const ShownStore shown(store);
        for (const QSize size : LookShots::windowSizes) {
            const ScopedLaunchArgs launch({"Tessaran", "--programs-root", R});
            MainWindow window(&s);
            shoot(window, size, store);
            for (const auto &[kind, app] :
                 {std::pair{QStringLiteral("user"), own}, std::pair{QStringLiteral("package"), packaged}}) {
                store.setPlan(std::nullopt);
                store.preparePlan(app);
                settle(store);
                ASSERT_TRUE(store.plan());
                Workspace workspace;
                SimDesktop desktop;
                UninstallSheet sheet(store, *store.plan(), workspace, desktop, Pasteboard::general(),
                                     &window);
                sheet.show();
                settle(store);
                EXPECT_LE(sheet.height(), window.height());
                PageAudit::expectFits(sheet, QStringLiteral("sheet ") + kind + dark);
                sheet.grab().save(shotPath(
                    QStringLiteral("programs-sheet-%1-%2%3.png").arg(kind).arg(size.width()).arg(dark)));
                sheet.reject();
            }
            window.close();
        }
    });
}

// The applications tab as this machine's own entries and packages make it (the home stays the
// test's): what a person sees on it, for looking at, light and dark.
TEST_F(ProgramsShots, ThisMachinesApplications)
{
    if (QDir("/usr/share/applications").entryList({"*.desktop"}, QDir::Files).isEmpty())
        GTEST_SKIP() << "no desktop entries here";
    ToolPaths::set("brew", scratch() + "/none");
    ToolPaths::set("brew-local", scratch() + "/none-local");
    ProgramsRoots roots = ProgramsRoots::testRoots(scratch() + "/M");
    roots.systemRoot = "/";
    roots.dataDirs = {"/usr/local/share", "/usr/share"};
    roots.dpkgDir = "/var/lib/dpkg";
    roots.aptListsDir = "/var/lib/apt/lists";
    roots.flatpakSystemDir = "/var/lib/flatpak";
    // The machine's menu: its desktop's names and its programs on its PATH.
    roots.desktops = QString::fromLocal8Bit(TestSupport::hostVariable("XDG_CURRENT_DESKTOP")).split(':', Qt::SkipEmptyParts);
    const QByteArray sealedPath = qgetenv("PATH");
    qputenv("PATH", TestSupport::hostVariable("PATH").isEmpty() ? QByteArray("/usr/local/bin:/usr/bin:/bin")
                                                                : TestSupport::hostVariable("PATH"));
    const auto restorePath = qScopeGuard([&] { qputenv("PATH", sealedPath); });
    AppState &s = makeState();
    s.setModuleEnabled(QStringLiteral("programs"), true);
    s.setSelected(QStringLiteral("programs"));
    LookShots::eachLook([&](Appearance::Mode mode) {
        const QString dark = LookShots::suffix(mode);
        ProgramsStore store(roots, noApplications());
        const ShownStore shown(store);
        for (const QSize size : LookShots::windowSizes) {
            const ScopedLaunchArgs launch({"Tessaran", "--programs-tab", "apps"});
            MainWindow window(&s);
            const QImage img = shoot(window, size, store);
            ASSERT_EQ(img.size(), size);
            EXPECT_FALSE(store.apps().isEmpty());
            img.save(shotPath(QStringLiteral("programs-machine-%1%2.png").arg(size.width()).arg(dark)));
            window.close();
        }
    });
}

} // namespace
