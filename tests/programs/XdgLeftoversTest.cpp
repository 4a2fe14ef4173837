#include "ProgramsFixture.h"
#include "TempHome.h"
#include "programs/LeftoverScan.h"
#include "programs/OrphanScan.h"
#include "programs/ProgramScan.h"
#include "programs/ProgramsStore.h"

#include <gtest/gtest.h>

using namespace ProgramsFixture;

namespace {

ProgramInfo calculator()
{
    ProgramInfo app;
    app.path = "/usr/share/applications/org.gnome.Calculator.desktop";
    app.name = "Hesap Makinesi";
    app.bundleNames = {"Calculator Plus"};
    app.bundleID = "org.gnome.Calculator.desktop";
    app.package = "gnome-calculator-pkg";
    app.executable = "gnome-calculator";
    return app;
}

// An application of a desktop entry, with its package when it has one.
ProgramInfo entryApp(const QString &path, const QString &name, const QString &id, const QString &executable,
                     std::optional<QString> package = std::nullopt)
{
    ProgramInfo app;
    app.path = path;
    app.name = name;
    app.bundleID = id;
    app.executable = executable;
    app.package = std::move(package);
    return app;
}

QString desktopFile(const QString &path, const QString &exec)
{
    return file(path, "[Desktop Entry]\nType=Application\nName=X\nExec=" + exec.toUtf8() + "\n");
}

QString unitFile(const QString &path, const QString &execStart)
{
    return file(path, "[Unit]\nDescription=x\n[Service]\nExecStart=" + execStart.toUtf8() + "\n");
}

} // namespace

TEST(XdgLeftoverMatch, CertainOnlyOnOwnNames)
{
    const ProgramInfo app = calculator();
    ProgramInfo flatpak;
    flatpak.name = "Boya";
    flatpak.flatpakID = "org.ornek.Boya";
    ProgramInfo generic;
    generic.name = "App";
    generic.executable = "vi";
    const std::optional<LeftoverScan::Match> none;
    auto certain = [](const char *reason) { return LeftoverScan::Match{true, QString::fromUtf8(reason)}; };
    auto possible = [](const char *reason) { return LeftoverScan::Match{false, QString::fromUtf8(reason)}; };
    struct Case
    {
        const char *entry;
        ProgramInfo app;
        QSet<QString> others;
        std::optional<LeftoverScan::Match> expected;
    };
    const Case cases[] = {
        {"org.gnome.Calculator", app, {}, certain("masaüstü kimliği")},
        {"ORG.GNOME.CALCULATOR", app, {}, certain("masaüstü kimliği")},
        {"org.gnome.Calculator.Devel", app, {}, certain("masaüstü kimliği öneki")},
        {"calculator", app, {}, certain("masaüstü kimliği")}, // the reverse-DNS id's last piece
        {"gnome-calculator-pkg", app, {}, certain("paket adı")},
        {"gnome-calculator", app, {}, certain("program adı")},
        {"Hesap Makinesi", app, {}, possible("uygulama adı")},
        {"hesapmakinesi", app, {}, possible("uygulama adı")},
        {"calculator-plus", app, {}, possible("uygulama adı")},
        {"gnome", app, {}, none},
        {"org.gnome.Calculator2", app, {}, none},
        {"Hesap", app, {}, none},
        // Another installed application's own name is never this one's, not even by name.
        {"hesapmakinesi", app, {"hesapmakinesi"}, none},
        {"org.gnome.calculator.devel", app, {"org.gnome.calculator.devel"}, none},
        {"org.ornek.Boya", flatpak, {}, certain("Flatpak kimliği")},
        {"boya", flatpak, {}, possible("uygulama adı")},
        {"app", generic, {}, none},
        {"vi", generic, {}, none},
        {".gnome-calculator", app, {}, none},
    };
    for (const Case &c : cases)
        EXPECT_EQ(LeftoverScan::matchXdg(c.entry, c.app, c.others), c.expected) << c.entry;
}

TEST(XdgLeftoverMatch, DesktopFoldersAreNeverAnyones)
{
    // Even an application that calls itself after one of them does not get them.
    ProgramInfo app;
    app.name = "Pulse";
    app.executable = "dconf";
    app.bundleID = "gtk-3.0.desktop";
    app.package = "fontconfig";
    for (const char *entry : {"dconf", "pulse", "fontconfig", "autostart", "systemd", "mimeapps.list",
                              "user-dirs.dirs", "user-dirs.locale", "gtk-3.0", "gtk-4.0", "ibus", "menus",
                              "recently-used.xbel", "Trash", "applications", "icons", "keyrings",
                              "gvfs-metadata", "event-sound-cache.tdb.0123abcd.x86_64-pc-linux-gnu",
                              // The desktops' own settings, and the toolkit's and display layout's files.
                              "lxqt", "lxde", "mate", "cinnamon", "xfce4", "kdedefaults",
                              "plasma-org.kde.plasma.desktop-appletsrc", "monitors.xml", "QtProject.conf",
                              "Trolltech.conf", "qtshadercache-x86_64-little_endian-lp64",
                              "ksycoca6_tr_q0JHxzWaTn5fO1mHhZ6vVBc3mTo="}) {
        EXPECT_TRUE(LeftoverScan::isDesktopOwn(entry)) << entry;
        EXPECT_EQ(LeftoverScan::matchXdg(entry, app, {}), std::nullopt) << entry;
    }
    EXPECT_TRUE(LeftoverScan::ownerKeys(app).isEmpty());
}

class XdgFixtureTest : public TempHomeTest
{
protected:
    // The orphan scan over the fixture's files, with the fixture's one application installed.
    OrphanScan::Functions orphanFunctions() const
    {
        OrphanScan::Functions functions;
        functions.isRegistered = [](const QString &) { return false; };
        functions.launchProgram = [](const QString &) { return std::optional<QString>(); };
        functions.exists = &ProgramScan::exists;
        functions.list = &ProgramsStore::listFolder;
        functions.owned = ProgramsStore::ownedNames({app}, roots);
        return functions;
    }

    void SetUp() override
    {
        TempHomeTest::SetUp();
        R = scratch() + "/R";
        roots = ProgramsRoots::testRoots(R);
        H = roots.home;
        app.path = file(H + "/.local/share/applications/com.ornek.deneme.desktop");
        app.name = "Deneme Uygulama";
        app.bundleID = "com.ornek.deneme.desktop";
        app.executable = "deneme";
        app.programPath = file(H + "/.local/bin/deneme");
        // The application's own.
        own = {folder(H + "/.config/com.ornek.deneme"),
               folder(H + "/.config/deneme"),
               folder(H + "/.local/state/deneme"),
               folder(H + "/.cache/deneme"),
               desktopFile(H + "/.config/autostart/deneme-tepsi.desktop", app.programPath + " --tepsi"),
               desktopFile(H + "/.config/autostart/deneme.desktop", "baska"),
               unitFile(H + "/.config/systemd/user/deneme-esitle.service", "deneme esitle")};
        byName = folder(H + "/.local/share/Deneme Uygulama");
        // Not the application's.
        const QString other = file(R + "/opt/diger/diger");
        desktopFile(H + "/.config/autostart/diger.desktop", other);
        unitFile(H + "/.config/systemd/user/diger.service", other + " --x");
        folder(H + "/.config/dconf");
        folder(H + "/.config/gtk-3.0");
        file(H + "/.config/mimeapps.list");
        file(H + "/.config/user-dirs.dirs");
        folder(H + "/.local/share/Trash");
        folder(H + "/.local/share/applications");
        folder(H + "/.local/share/keyrings");
        file(H + "/.local/share/recently-used.xbel");
        folder(H + "/.local/share/gvfs-metadata");
        folder(H + "/.cache/fontconfig");
        // Orphans, and names that still have an owner.
        folder(H + "/.config/com.eski.oyun");
        folder(H + "/.local/share/com.eski.oyun");
        folder(H + "/.config/com.yalniz.ayar");
        folder(H + "/.cache/eskiprogram");
        folder(H + "/.config/htop");
        file(R + "/usr/bin/htop");
        folder(H + "/.config/paketli");
        file(R + "/var/lib/dpkg/info/paketli:amd64.list");
        folder(H + "/.var/app/org.eski.Flatpak");
        folder(H + "/.var/app/org.kurulu.Flatpak");
        folder(R + "/var/lib/flatpak/app/org.kurulu.Flatpak");
        desktopFile(H + "/.config/autostart/kayip.desktop", R + "/opt/kayip/kayip --arka");
        unitFile(H + "/.config/systemd/user/yok.service", R + "/opt/yok/yok");
        desktopFile(H + "/.config/autostart/htop-izle.desktop", "htop");
    }

    QString R, H;
    ProgramsRoots roots;
    ProgramInfo app;
    QStringList own;
    QString byName;
};

TEST_F(XdgFixtureTest, LeftoversOfAUserEntry)
{
    const QList<LeftoverItem> items =
        LeftoverScan::scan(app, std::nullopt, roots, {*app.bundleID}, &ProgramsStore::listFolder);
    QHash<QString, LeftoverItem> byPath;
    for (const LeftoverItem &item : items) {
        byPath.insert(item.path, item);
        EXPECT_FALSE(item.needsAdmin);
    }
    for (const QString &path : own) {
        ASSERT_TRUE(byPath.contains(path)) << path.toStdString();
        EXPECT_TRUE(byPath[path].certain) << path.toStdString();
    }
    ASSERT_TRUE(byPath.contains(byName));
    EXPECT_FALSE(byPath[byName].certain);
    EXPECT_EQ(byPath[byName].category, "Uygulama verisi");
    EXPECT_EQ(byPath[H + "/.config/autostart/deneme-tepsi.desktop"].reason, "programı başlatıyor");
    EXPECT_EQ(byPath[H + "/.config/autostart/deneme-tepsi.desktop"].category, "Başlangıç öğesi");
    EXPECT_EQ(byPath[H + "/.config/systemd/user/deneme-esitle.service"].category, "Kullanıcı hizmeti");
    EXPECT_EQ(byPath[H + "/.config/com.ornek.deneme"].category, "Ayarlar");
    EXPECT_EQ(items.size(), own.size() + 1);
    // Neither the entry itself nor its program is a leftover of it.
    EXPECT_FALSE(byPath.contains(app.path));
    EXPECT_FALSE(byPath.contains(app.programPath));
}

TEST_F(XdgFixtureTest, OrphansOfProgramsNoLongerInstalled)
{
    const OrphanScan::Functions functions = orphanFunctions();
    const QList<OrphanGroup> groups = OrphanScan::scan(roots, {*app.bundleID}, functions);
    QHash<QString, OrphanGroup> byID;
    QStringList ids;
    for (const OrphanGroup &group : groups) {
        byID.insert(group.id, group);
        ids << group.id;
    }
    EXPECT_EQ(ids, (QStringList{"com.eski.oyun", "com.yalniz.ayar", "eskiprogram", "kayip",
                                "org.eski.Flatpak", "yok"}));
    // Settings and data: sure; settings alone may be a command-line tool's trace.
    EXPECT_TRUE(byID["com.eski.oyun"].certain);
    EXPECT_EQ(byID["com.eski.oyun"].items.size(), 2);
    EXPECT_FALSE(byID["com.yalniz.ayar"].certain);
    // A plain name may belong to a program installed by hand: never sure.
    EXPECT_FALSE(byID["eskiprogram"].certain);
    EXPECT_EQ(byID["eskiprogram"].reason, "bu adla kurulu program yok — emin değil");
    EXPECT_TRUE(byID["org.eski.Flatpak"].certain);
    EXPECT_EQ(byID["org.eski.Flatpak"].items[0].category, "Flatpak verisi");
    EXPECT_TRUE(byID["kayip"].certain);
    EXPECT_EQ(byID["kayip"].reason, "çalıştırdığı program yok: " + R + "/opt/kayip/kayip");
    EXPECT_EQ(byID["yok"].items[0].category, "Kullanıcı hizmeti");
    EXPECT_TRUE(byID["yok"].certain);
}

TEST_F(XdgFixtureTest, FlatpakDataOfAnInstalledFlatpakIsNoOrphanWhereverItsInstallationLies)
{
    // A Flatpak with no menu entry is known only by its installation folder; with XDG_DATA_HOME
    // elsewhere the user's installation is not under ~/.local/share.
    roots.flatpakUserDir = folder(R + "/veri/flatpak");
    roots.flatpakSystemDir = folder(R + "/opt/flatpak");
    folder(roots.flatpakUserDir + "/app/org.kurulu.Arac");
    folder(roots.flatpakSystemDir + "/app/org.sistem.Arac");
    folder(H + "/.var/app/org.kurulu.Arac");
    folder(H + "/.var/app/org.sistem.Arac");
    const OrphanScan::Functions functions = orphanFunctions();
    QStringList ids;
    for (const OrphanGroup &group : OrphanScan::scan(roots, {*app.bundleID}, functions))
        ids << group.id;
    EXPECT_FALSE(ids.contains("org.kurulu.Arac")) << ids.join(", ").toStdString();
    EXPECT_FALSE(ids.contains("org.sistem.Arac")) << ids.join(", ").toStdString();
    EXPECT_TRUE(ids.contains("org.eski.Flatpak"));
}

// What a program leaves in the system's folders: the configuration dpkg keeps of its package
// (removed, not purged), system autostart entries, systemd system units and its /var folders,
// each needing an administrator; nothing another installed package owns.
TEST_F(XdgFixtureTest, SystemLeftoversNeedAnAdministrator)
{
    file(R + "/var/lib/dpkg/status", "Package: deneme\n"
                                     "Status: deinstall ok config-files\n"
                                     "Architecture: amd64\n"
                                     "Conffiles:\n"
                                     " /etc/deneme/deneme.conf 0123\n"
                                     " /etc/deneme/silinmis.conf 4567 obsolete\n"
                                     " /etc/xdg/autostart/deneme.desktop 89ab\n"
                                     "Description: eski\n"
                                     " uzun açıklama\n"
                                     "\n"
                                     "Package: baska\n"
                                     "Status: deinstall ok config-files\n"
                                     "Conffiles:\n"
                                     " /etc/baska/baska.conf 0123\n"
                                     "\n"
                                     "Package: komsu\n"
                                     "Status: install ok installed\n"
                                     "Conffiles:\n"
                                     " /etc/komsu/komsu.conf 0123\n");
    file(R + "/var/lib/dpkg/info/komsu.list",
         "/etc/komsu/komsu.conf\n/etc/xdg/autostart/komsu.desktop\n/lib/systemd/system/komsu.service\n");
    file(R + "/etc/deneme/deneme.conf");
    file(R + "/etc/baska/baska.conf");
    file(R + "/etc/komsu/komsu.conf");
    desktopFile(R + "/etc/xdg/autostart/deneme.desktop", "deneme");
    desktopFile(R + "/etc/xdg/autostart/deneme-tepsi.desktop", "deneme --tepsi");
    desktopFile(R + "/etc/xdg/autostart/komsu.desktop", "deneme"); // starts it, but komsu's
    unitFile(R + "/etc/systemd/system/deneme.service", "/opt/deneme/deneme");
    unitFile(R + "/usr/lib/systemd/system/deneme-esitle.service", "/usr/bin/deneme esitle");
    // dpkg recorded it under /lib; on a merged /usr it is the same file.
    unitFile(R + "/usr/lib/systemd/system/komsu.service", "/usr/bin/deneme");
    unitFile(R + "/etc/systemd/system/diger.service", "/usr/bin/diger");
    folder(R + "/etc/systemd/system/multi-user.target.wants");
    folder(R + "/var/lib/deneme");
    folder(R + "/var/cache/deneme");
    file(R + "/var/log/deneme.log");
    folder(R + "/var/lib/diger");
    folder(R + "/var/cache/apt");

    auto rows = [this](const ProgramInfo &of) {
        QStringList out;
        for (const LeftoverItem &item :
             LeftoverScan::scan(of, std::nullopt, roots, {}, &ProgramsStore::listFolder)) {
            if (item.needsAdmin)
                out << item.path.mid(R.size()) + " | " + item.category + " | " + item.package + " | " +
                           item.reason;
        }
        return out;
    };
    EXPECT_EQ(
        rows(app),
        (QStringList{
            "/etc/deneme/deneme.conf | Paket yapılandırması | deneme | kaldırılmış “deneme” paketinin",
            "/etc/xdg/autostart/deneme.desktop | Paket yapılandırması | deneme | kaldırılmış “deneme” "
            "paketinin",
            "/etc/xdg/autostart/deneme-tepsi.desktop | Başlangıç öğesi (sistem) |  | programı başlatıyor",
            "/etc/systemd/system/deneme.service | Sistem hizmeti |  | masaüstü kimliği",
            "/usr/lib/systemd/system/deneme-esitle.service | Sistem hizmeti |  | programı başlatıyor",
            "/var/lib/deneme | Uygulama verisi (sistem) |  | program adı",
            "/var/cache/deneme | Önbellek (sistem) |  | program adı",
            "/var/log/deneme.log | Günlükler (sistem) |  | program adı",
        }))
        << rows(app).join("\n").toStdString();

    // An installed package's own configuration stays after "apt-get remove"; what it owns goes
    // with it.
    const ProgramInfo packaged = entryApp(file(R + "/usr/share/applications/komsu.desktop"), "Komşu",
                                          "komsu.desktop", "komsu", "komsu:amd64");
    EXPECT_EQ(rows(packaged), QStringList{"/etc/komsu/komsu.conf | Paket yapılandırması | komsu | “komsu” "
                                          "paketinin; apt-get remove bırakır"});
}

// A system place is certain only when dpkg's records of the program's own package tie it: its file
// list, its configuration files, its maintainer scripts, or a unit it installs. A name alone is a
// guess, and a configuration file another installed package owns now is not purged.
TEST_F(XdgFixtureTest, SystemPlacesAreCertainOnlyWhenThePackageTiesThem)
{
    file(R + "/var/lib/dpkg/status", "Package: ornek-db\n"
                                     "Status: install ok installed\n"
                                     "Architecture: amd64\n"
                                     "Conffiles:\n"
                                     " /etc/ornek-db/ornek-db.conf 0123\n"
                                     " /etc/ornek-db/ortak.conf 4567\n"
                                     "\n"
                                     "Package: ortak-ayar\n"
                                     "Status: install ok installed\n"
                                     "\n"
                                     "Package: mysql\n"
                                     "Status: deinstall ok config-files\n"
                                     "Conffiles:\n"
                                     " /etc/mysql/my.cnf 0123\n");
    file(R + "/var/lib/dpkg/info/ornek-db:amd64.list",
         "/usr/bin/ornek-db\n/lib/systemd/system/ornek-db.service\n/var/lib/ornek-db\n"
         "/etc/ornek-db/ornek-db.conf\n/etc/ornek-db/ortak.conf\n");
    file(R + "/var/lib/dpkg/info/ornek-db:amd64.postinst",
         "#!/bin/sh\nmkdir -p /var/log/ornek-db\nchown ornek /var/log/ornek-db/\nrm -rf /var/cache/ornek-dbx\n");
    // The configuration file moved to another package: it is that one's now.
    file(R + "/var/lib/dpkg/info/ortak-ayar.list", "/etc/ornek-db/ortak.conf\n");
    file(R + "/lib/systemd/system/ornek-db.service",
         "[Service]\nExecStart=/usr/bin/ornek-db\nCacheDirectory=ornek-db/parcalar\n");
    file(R + "/etc/ornek-db/ornek-db.conf");
    file(R + "/etc/ornek-db/ortak.conf");
    file(R + "/etc/mysql/my.cnf");
    folder(R + "/var/lib/ornek-db/veri");  // in its file list, not empty: stays after a remove
    folder(R + "/var/cache/ornek-db");     // its unit has systemd make it
    folder(R + "/var/log/ornek-db");       // its postinst makes it
    file(R + "/var/log/ornek-db.log");     // nothing of the package names it
    desktopFile(R + "/etc/xdg/autostart/ornek-db.desktop", "/usr/bin/ornek-db --tepsi");
    folder(R + "/var/lib/mysql");
    folder(R + "/var/lib/docker");

    const ProgramInfo packaged = entryApp(file(R + "/usr/share/applications/ornek-db.desktop"), "Örnek DB",
                                          "ornek-db.desktop", "ornek-db", "ornek-db:amd64");
    // A user's own entries named like system programs.
    const ProgramInfo mysql = entryApp(file(H + "/.local/share/applications/mysql.desktop"), "MySQL",
                                       "mysql.desktop", "mysql-workbench");
    const ProgramInfo docker = entryApp(file(H + "/.local/share/applications/docker.desktop"), "Docker",
                                        "docker.desktop", "docker-desktop");

    auto rows = [this](const ProgramInfo &of) {
        QStringList out;
        for (const LeftoverItem &item :
             LeftoverScan::scan(of, std::nullopt, roots, {}, &ProgramsStore::listFolder)) {
            if (item.needsAdmin)
                out << item.path.mid(R.size()) + (item.certain ? " + " : " ? ") + item.reason;
        }
        return out;
    };
    EXPECT_EQ(rows(packaged), (QStringList{
                                  "/etc/ornek-db/ornek-db.conf + “ornek-db” paketinin; apt-get remove bırakır",
                                  "/etc/xdg/autostart/ornek-db.desktop ? masaüstü kimliği",
                                  "/var/lib/ornek-db + “ornek-db” paketinin kayıtlarında",
                                  "/var/cache/ornek-db + “ornek-db” paketinin kayıtlarında",
                                  "/var/log/ornek-db + “ornek-db” paketinin kayıtlarında",
                                  "/var/log/ornek-db.log ? program adı",
                              }))
        << rows(packaged).join("\n").toStdString();
    EXPECT_EQ(rows(mysql), (QStringList{"/etc/mysql/my.cnf ? kaldırılmış “mysql” paketinin",
                                        "/var/lib/mysql ? masaüstü kimliği"}))
        << rows(mysql).join("\n").toStdString();
    EXPECT_EQ(rows(docker), QStringList{"/var/lib/docker ? masaüstü kimliği"});
}

// A bundle's icon goes with it; a program the user installed put its icon files beside its entry,
// and they are its leftovers when named by one of its own names.
TEST_F(XdgFixtureTest, OwnIconsGoWithTheEntry)
{
    app.iconName = "deneme";
    const QStringList icons{file(H + "/.local/share/icons/hicolor/48x48/apps/deneme.png"),
                            file(H + "/.local/share/icons/hicolor/scalable/apps/deneme.svg"),
                            file(H + "/.local/share/pixmaps/deneme.xpm")};
    file(H + "/.local/share/icons/hicolor/48x48/apps/diger.png");
    file(H + "/.local/share/icons/hicolor/48x48/apps/deneme.png.bak");
    auto found = [this](const ProgramInfo &of, const QSet<QString> &otherKeys = {}) {
        QStringList paths;
        for (const LeftoverItem &item :
             LeftoverScan::scan(of, std::nullopt, roots, {}, &ProgramsStore::listFolder, otherKeys)) {
            if (item.category == "Simge") {
                EXPECT_TRUE(item.certain);
                EXPECT_FALSE(item.needsAdmin);
                paths << item.path;
            }
        }
        return paths;
    };
    EXPECT_EQ(found(app), icons);
    // An icon name that is not the program's own, or that another program owns, stays.
    ProgramInfo shared = app;
    shared.iconName = "diger";
    EXPECT_TRUE(found(shared).isEmpty());
    EXPECT_TRUE(found(app, {"deneme"}).isEmpty());
    // A package's icons are the package's.
    ProgramInfo packaged = app;
    packaged.package = "deneme";
    EXPECT_TRUE(found(packaged).isEmpty());
}
