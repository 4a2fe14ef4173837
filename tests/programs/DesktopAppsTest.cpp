#include "programs/DesktopApps.h"
#include "programs/AppStream.h"
#include "TestWait.h"

#include "ProgramsFixture.h"
#include "TempHome.h"
#include "platform/DesktopEntry.h"
#include "platform/ToolPaths.h"
#include "programs/ProgramFormat.h"
#include "programs/ProgramScan.h"
#include "programs/ProgramsPageModel.h"
#include "programs/ProgramsPrint.h"
#include "programs/ProgramsStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace ProgramsFixture;

namespace {

QByteArray entry(const QByteArray &name, const QByteArray &exec, const QByteArray &extra = {})
{
    return "[Desktop Entry]\nType=Application\nName=" + name + "\nExec=" + exec + "\n" + extra;
}

qint64 blocks(const QString &path)
{
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? qint64(st.st_blocks) * 512 : -1;
}

QString program(const QString &path, const QByteArray &bytes)
{
    file(path, bytes);
    QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner);
    return path;
}

// A Linux test root: entries of every kind, dpkg's database, a Flatpak and a user's own program.
struct LinuxRoot
{
    QString R;
    QString editorList;
    QString userEntry;
    QString userProgramFolder;
    QString flatpakDeploy;

    explicit LinuxRoot(const QString &root) : R(root)
    {
        const QString sys = R + "/usr/share/applications";
        const QString user = R + "/home/.local/share/applications";
        file(sys + "/editor.desktop",
             entry("Editor", "editor %F", "Name[tr]=Düzenleyici\nIcon=editor\nStartupWMClass=Editor\n"));
        file(sys + "/araclar.desktop", entry("Tools", "araclar", "TryExec=araclar\n"));
        file(sys + "/denenmez.desktop", entry("Denenmez", "editor", "TryExec=olmayan-program\n"));
        file(sys + "/gizli.desktop", entry("Gizli", "gizli", "NoDisplay=true\n"));
        file(sys + "/silinmis.desktop", entry("Silinmiş", "silinmis", "Hidden=true\n"));
        file(sys + "/kde.desktop", entry("KDE Only", "kde", "OnlyShowIn=KDE;\n"));
        file(sys + "/xfce.desktop", entry("XFCE Only", "xfce", "OnlyShowIn=XFCE;GNOME;\n"));
        file(sys + "/degil.desktop", entry("Not XFCE", "degil", "NotShowIn=XFCE;\n"));
        // Desktop names match with case, as GIO's menus match them: "xfce" is no name of XFCE.
        file(sys + "/kucuk-harf.desktop", entry("Küçük Harfli xfce", "xfce", "OnlyShowIn=xfce;\n"));
        file(sys + "/baglanti.desktop", "[Desktop Entry]\nType=Link\nName=Bağlantı\nURL=https://ornek.org\n");
        file(sys + "/ortak.desktop", entry("Sistem Ortak", "ortak"));
        file(user + "/ortak.desktop", entry("Kullanıcı Ortak", "ortak"));
        file(sys + "/kapatilan.desktop", entry("Kapatılan", "kapatilan"));
        file(user + "/kapatilan.desktop", entry("Kapatılan", "kapatilan", "Hidden=true\n"));
        file(sys + "/kde4/oyun.desktop", entry("Oyun", "oyun"));
        file(R + "/usr/local/share/applications/yerel.desktop", entry("Yerel", "yerel"));
        file(sys + "/not-an-entry.desktop", "just text\n");
        // A screensaver's hack: its program is not on PATH, so no menu lists it.
        file(sys + "/screensavers-kapkara.desktop", entry("Kapkara", "kapkara -root"));
        file(sys + "/yolsuz.desktop", entry("Yolsuz", "/usr/lib/yok/yolsuz"));

        userProgramFolder = R + "/home/Programlar/Deneme";
        program(userProgramFolder + "/deneme", QByteArray(9000, 'd'));
        file(userProgramFolder + "/lib/veri.bin", QByteArray(20000, 'v'));
        userEntry =
            file(user + "/com.ornek.deneme.desktop", entry("Deneme", userProgramFolder.toUtf8() + "/deneme"));

        // A Flatpak from Flathub, its export a link into the deploy as Flatpak makes it.
        const QString flatpak = R + "/var/lib/flatpak";
        const QString app = flatpak + "/app/org.ornek.Boya";
        flatpakDeploy = app + "/x86_64/stable/abc123";
        program(flatpakDeploy + "/files/bin/boya", QByteArray(30000, 'b'));
        file(flatpakDeploy + "/files/share/metainfo/org.ornek.Boya.metainfo.xml",
             "<component><developer_name>Örnek Stüdyo</developer_name>"
             "<releases><release version=\"2.10\" date=\"2024-01-01\"/>"
             "<release version=\"2.8\"/></releases></component>\n");
        file(flatpakDeploy + "/export/share/applications/org.ornek.Boya.desktop",
             entry("Boya",
                   "/usr/bin/flatpak run --branch=stable --arch=x86_64 --command=boya org.ornek.Boya"));
        QFile::link("x86_64/stable", app + "/current");
        QFile::link("abc123", app + "/x86_64/stable/active");
        folder(flatpak + "/exports/share/applications");
        QFile::link(
            "../../../app/org.ornek.Boya/current/active/export/share/applications/org.ornek.Boya.desktop",
            flatpak + "/exports/share/applications/org.ornek.Boya.desktop");
        file(flatpak + "/repo/refs/remotes/flathub/app/org.ornek.Boya/x86_64/stable", "abc123\n");
        file(flatpak + "/repo/config",
             "[core]\nmode=bare-user-only\n\n[remote \"flathub\"]\nurl=https://dl.flathub.org/repo/\n"
             "xa.title=Flathub\n");

        const QString dpkg = R + "/var/lib/dpkg";
        file(dpkg + "/status",
             "Package: editor-pkg\nStatus: install ok installed\nPriority: optional\nArchitecture: amd64\n"
             "Version: 2.1-1\nDescription: an editor\n long text\n .\n more\n\n"
             "Package: araclar\nStatus: install ok installed\nPriority: important\nArchitecture: amd64\n"
             "Version: 9.4-3\n\n"
             "Package: oyun\nStatus: install ok installed\nPriority: optional\nArchitecture: amd64\n"
             "Multi-Arch: same\nVersion: 1.0\n\n"
             "Package: ortak\nStatus: install ok installed\nPriority: optional\nArchitecture: all\nVersion: "
             "3\n\n"
             "Package: eski\nStatus: deinstall ok config-files\nPriority: optional\nArchitecture: all\n"
             "Version: 0.1\n");
        program(R + "/usr/bin/editor", QByteArray(10000, 'e'));
        program(R + "/usr/bin/araclar", "#!/bin/sh\n");
        for (const char *name : {"kde", "xfce", "degil", "ortak", "kapatilan", "oyun", "yerel"})
            program(R + "/usr/bin/" + name, "#!/bin/sh\n");
        file(R + "/usr/share/editor/data", QByteArray(5000, 'x'));
        ::link(QFile::encodeName(R + "/usr/share/editor/data").constData(),
               QFile::encodeName(R + "/usr/share/editor/data-hard").constData());
        QFile::link("editor", R + "/usr/bin/ed-link");
        editorList =
            file(dpkg + "/info/editor-pkg.list",
                 "/.\n/usr\n/usr/bin\n/usr/bin/editor\n/usr/bin/ed-link\n/usr/share\n/usr/share/editor\n"
                 "/usr/share/editor/data\n/usr/share/editor/data-hard\n/usr/share/applications\n"
                 "/usr/share/applications/editor.desktop\n/usr/share/gone\n");
        file(dpkg + "/info/araclar.list", "/usr/share/applications/araclar.desktop\n");
        file(dpkg + "/info/oyun:amd64.list", "/usr/share/applications/kde4/oyun.desktop\n");
        file(dpkg + "/info/ortak.list", "/usr/share/applications/ortak.desktop\n");
        file(dpkg + "/info/eski.list", "/usr/local/share/applications/yerel.desktop\n");
    }
};

const ProgramInfo *byID(const QList<ProgramInfo> &apps, const QString &id)
{
    for (const ProgramInfo &app : apps)
        if (app.bundleID == id)
            return &app;
    return nullptr;
}

class DesktopAppsTest : public TempHomeTest
{
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        qputenv("XDG_CURRENT_DESKTOP", "XFCE");
        // Programs are looked for in PATH's folders under the fixture's system root: the folders a
        // system has, which hold only what the fixture put there.
        m_path = qgetenv("PATH");
        qputenv("PATH", "/usr/local/bin:/usr/bin:/bin");
    }
    void TearDown() override
    {
        qputenv("PATH", m_path);
        qunsetenv("XDG_CURRENT_DESKTOP");
        TempHomeTest::TearDown();
    }

private:
    QByteArray m_path;
};

} // namespace

TEST_F(DesktopAppsTest, VisibleEntriesOwnersAndSources)
{
    const LinuxRoot fixture(scratch() + "/R");
    const ProgramsRoots roots = ProgramsRoots::testRoots(fixture.R);
    const QList<ProgramInfo> apps = ProgramScan::scan(roots);

    // Sorted by name; what this desktop's (XFCE's) menu leaves out is left out: hidden, NoDisplay
    // and non-application entries, those for other desktops and those whose TryExec or Exec
    // program is missing. The user's copy stands for the system's, and a hidden user copy hides
    // the system entry.
    QStringList names;
    for (const ProgramInfo &app : apps)
        names << app.name;
    EXPECT_EQ(names, (QStringList{"Boya", "Deneme", "Düzenleyici", "Kullanıcı Ortak", "Oyun", "Tools", "XFCE Only",
                                  "Yerel"}));

    const ProgramInfo *editor = byID(apps, "editor");
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->path, fixture.R + "/usr/share/applications/editor.desktop");
    EXPECT_EQ(editor->package, "editor-pkg");
    EXPECT_EQ(editor->version, "2.1-1");
    EXPECT_EQ(editor->source(), ProgramSource::package);
    EXPECT_EQ(ProgramSources::title(editor->source()), "Paket");
    EXPECT_EQ(editor->executable, "editor");
    EXPECT_EQ(editor->programFile, fixture.R + "/usr/bin/editor"); // found in PATH under the root
    EXPECT_EQ(editor->iconName, "editor");
    EXPECT_EQ(editor->allNames(), (QStringList{"Düzenleyici", "Editor"}));

    EXPECT_EQ(byID(apps, "araclar")->source(), ProgramSource::system); // priority important
    EXPECT_EQ(byID(apps, "araclar")->package, "araclar");
    const ProgramInfo *game = byID(apps, "kde4-oyun");
    ASSERT_TRUE(game);
    EXPECT_EQ(game->package, "oyun"); // from "oyun:amd64.list"
    EXPECT_EQ(game->version, "1.0");

    const ProgramInfo *shared = byID(apps, "ortak");
    EXPECT_EQ(shared->path, fixture.R + "/home/.local/share/applications/ortak.desktop");
    EXPECT_EQ(shared->package, std::nullopt); // dpkg owns the system copy, not the user's

    // A package that left only its configuration owns nothing.
    EXPECT_EQ(byID(apps, "yerel")->package, std::nullopt);
    EXPECT_EQ(byID(apps, "yerel")->version, std::nullopt);
    EXPECT_EQ(byID(apps, "yerel")->source(), ProgramSource::downloaded);

    const ProgramInfo *own = byID(apps, "com.ornek.deneme");
    ASSERT_TRUE(own);
    EXPECT_EQ(own->package, std::nullopt);
    EXPECT_EQ(own->programPath, fixture.userProgramFolder + "/deneme");
    EXPECT_EQ(own->executable, "deneme");
    EXPECT_EQ(own->programFile, fixture.userProgramFolder + "/deneme");
    EXPECT_EQ(own->source(), ProgramSource::downloaded);

    // "env" only sets the scene: the program is the one it starts.
    const auto viaEnv = DesktopEntry::parse(entry("Env", "env LANG=C -u X editor --yeni"));
    ASSERT_TRUE(viaEnv);
    EXPECT_EQ(DesktopApps::record(*viaEnv, roots).programFile, fixture.R + "/usr/bin/editor");
    const auto missing = DesktopEntry::parse(entry("Yok", "olmayan-program"));
    ASSERT_TRUE(missing);
    EXPECT_EQ(DesktopApps::record(*missing, roots).programFile, "");

    const ProgramInfo *paint = byID(apps, "org.ornek.Boya");
    ASSERT_TRUE(paint);
    EXPECT_EQ(paint->flatpakID, "org.ornek.Boya");
    EXPECT_FALSE(paint->flatpakUser);
    EXPECT_EQ(paint->executable, "boya");
    EXPECT_EQ(paint->version, "2.10");
    EXPECT_EQ(paint->source(), ProgramSource::appStore);
    EXPECT_EQ(paint->programFile, fixture.flatpakDeploy + "/files/bin/boya"); // not "flatpak" itself
    EXPECT_EQ(ProgramSources::title(paint->source()), "Flatpak");
}

TEST_F(DesktopAppsTest, SizesOfPackagesFlatpaksAndOwnPrograms)
{
    const LinuxRoot fixture(scratch() + "/R");
    const ProgramsRoots roots = ProgramsRoots::testRoots(fixture.R);
    const QList<ProgramInfo> apps = ProgramScan::scan(roots);

    // The package's regular files, a hard-linked one once; folders, links and missing files add
    // nothing.
    const qint64 editor = blocks(fixture.R + "/usr/bin/editor") +
                          blocks(fixture.R + "/usr/share/editor/data") +
                          blocks(fixture.R + "/usr/share/applications/editor.desktop");
    EXPECT_EQ(DesktopApps::size(*byID(apps, "editor"), roots), editor);
    EXPECT_EQ(DesktopApps::sizeStamp(*byID(apps, "editor"), roots), fixture.editorList);

    EXPECT_EQ(DesktopApps::size(*byID(apps, "org.ornek.Boya"), roots), duNonFolders(fixture.flatpakDeploy));
    EXPECT_EQ(DesktopApps::sizeStamp(*byID(apps, "org.ornek.Boya"), roots), fixture.flatpakDeploy);

    EXPECT_EQ(DesktopApps::size(*byID(apps, "com.ornek.deneme"), roots),
              blocks(fixture.userEntry) + duNonFolders(fixture.userProgramFolder));
    EXPECT_EQ(DesktopApps::sizeStamp(*byID(apps, "com.ornek.deneme"), roots), fixture.userProgramFolder);

    // A package whose list cannot be read has no size.
    QFile::remove(fixture.editorList);
    ProgramInfo gone = *byID(apps, "editor");
    gone.package = "yok-pkg";
    EXPECT_EQ(DesktopApps::size(gone, roots), std::nullopt);
}

TEST_F(DesktopAppsTest, SignaturesSayWhoVouches)
{
    const LinuxRoot fixture(scratch() + "/R");
    const ProgramsRoots roots = ProgramsRoots::testRoots(fixture.R);
    const QList<ProgramInfo> apps = ProgramScan::scan(roots);
    const QString lists = fixture.R + "/var/lib/apt/lists";
    file(
        lists + "/deb.debian.org_debian_dists_bookworm_InRelease",
        "-----BEGIN PGP SIGNED MESSAGE-----\nHash: SHA512\n\nOrigin: Debian\nLabel: Debian\nSuite: stable\n");
    file(lists + "/depo.ornek.org_apt_dists_kararli_Release", "Origin: Ornek\nSuite: kararli\n");
    ToolPaths::set("apt-cache",
                   writeScript(scratch() + "/bin/apt-cache",
                               "for a; do p=$a; done\n"
                               "case $p in\n"
                               "editor-pkg) printf 'editor-pkg:\\n  Version table:\\n *** 2.1-1 500\\n"
                               "        500 http://deb.debian.org/debian bookworm/main amd64 Packages\\n"
                               "        100 /var/lib/dpkg/status\\n' ;;\n"
                               "araclar) printf 'araclar:\\n  Version table:\\n *** 9.4-3 500\\n"
                               "        500 https://depo.ornek.org/apt kararli/main amd64 Packages\\n' ;;\n"
                               "oyun) printf 'oyun:\\n  Version table:\\n *** 1.0 100\\n        100 "
                               "/var/lib/dpkg/status\\n' ;;\n"
                               "*) exit 100 ;;\n"
                               "esac\n"));
    EXPECT_EQ(DesktopApps::signature(*byID(apps, "editor"), roots), "Debian · imzalı arşiv");
    EXPECT_EQ(DesktopApps::signature(*byID(apps, "araclar"), roots), "Ornek · imzasız arşiv");
    EXPECT_EQ(DesktopApps::signature(*byID(apps, "kde4-oyun"), roots), "Yerel paket, doğrulanmamış");
    EXPECT_EQ(DesktopApps::signature(*byID(apps, "org.ornek.Boya"), roots), "Flathub · Flatpak");
    EXPECT_EQ(DesktopApps::signature(*byID(apps, "com.ornek.deneme"), roots), std::nullopt);
    // apt-cache failing says no more than dpkg knows.
    ProgramInfo unknown = *byID(apps, "editor");
    unknown.package = "baska";
    EXPECT_EQ(DesktopApps::signature(unknown, roots), "dpkg paketi");
}

// The store's sizes pass measures a package by its files, keys the cache on its ".list" and asks
// apt who vouches for it; a user's own program keeps the file signature's answer.
TEST_F(DesktopAppsTest, StoreSizesAndSignaturesOfEntries)
{
    const LinuxRoot fixture(scratch() + "/R");
    file(fixture.R + "/var/lib/apt/lists/deb.debian.org_debian_dists_bookworm_InRelease",
         "-----BEGIN PGP SIGNED MESSAGE-----\n\nOrigin: Debian\n");
    ToolPaths::set(
        "apt-cache",
        writeScript(scratch() + "/bin/apt-cache",
                    "after=0\nfor a; do\n  [ $after = 1 ] && printf '%s:\\n  Version table:\\n *** 1 "
                    "500\\n        500 http://deb.debian.org/debian bookworm/main amd64 Packages\\n' "
                    "\"$a\"\n  [ \"$a\" = -- ] && after=1\ndone\nexit 0\n"));
    // A second entry of the same package: its size is the package's, counted once in the total.
    const QString second =
        file(fixture.R + "/usr/share/applications/editor-yeni.desktop", entry("Editor 2", "editor"));
    QFile lines(fixture.editorList);
    ASSERT_TRUE(lines.open(QIODevice::Append));
    lines.write("/usr/share/applications/editor-yeni.desktop\n");
    lines.close();
    ProgramsStore store(ProgramsRoots::testRoots(fixture.R), noApplications());
    store.refresh(true);
    TestWait::until(
        [&] { return !store.scanning() && !store.sizing() && !store.signing() && !store.apps().isEmpty(); },
        30000);
    ASSERT_FALSE(store.sizing());
    ASSERT_FALSE(store.signing());
    const QString editor = fixture.R + "/usr/share/applications/editor.desktop";
    const QString own = fixture.userEntry;
    EXPECT_EQ(store.sizes().value(editor), blocks(fixture.R + "/usr/bin/editor") +
                                               blocks(fixture.R + "/usr/share/editor/data") + blocks(editor) +
                                               blocks(second));
    EXPECT_EQ(store.sizes().value(second), store.sizes().value(editor));
    qint64 once = 0;
    for (const ProgramInfo &app : store.apps())
        once += app.path == second ? 0 : store.sizes().value(app.path);
    EXPECT_EQ(ProgramsPageModel::sizeTile(store).value, ProgramFormat::bytes(once));
    EXPECT_EQ(store.signatures().value(editor), "Debian · imzalı arşiv");
    EXPECT_EQ(store.signatures().value(fixture.R +
                                       "/var/lib/flatpak/exports/share/applications/org.ornek.Boya.desktop"),
              "Flathub · Flatpak");
    EXPECT_EQ(store.signatures().value(own), "İmzasız / yerel imza");
    // Who made it is the Flatpak's own metadata's word; nothing names the others' makers.
    EXPECT_EQ(store.developers().value(fixture.R +
                                       "/var/lib/flatpak/exports/share/applications/org.ornek.Boya.desktop"),
              "Örnek Stüdyo");
    EXPECT_EQ(store.developers().value(editor), "");
    EXPECT_TRUE(store.developers().contains(editor));

    struct stat list;
    ASSERT_EQ(::stat(QFile::encodeName(fixture.editorList).constData(), &list), 0);
    const auto cache =
        QJsonDocument::fromJson(ProgramScan::readSmallFile(store.sizeCacheURL()).value_or("{}")).object();
    EXPECT_TRUE(cache.contains(editor + "|" + QString::number(qint64(list.st_mtime))))
        << cache.keys().join(' ').toStdString();
}

// A desktop entry's last use is when its program was last read to start, as a bundle's executable:
// an access after the file was put in place (its change time). A program never started since then
// has none, however old the modification time the package kept.
TEST_F(DesktopAppsTest, LastUseIsTheProgramsAccessTime)
{
    const LinuxRoot fixture(scratch() + "/R");
    // Setting the times changes the change time to now: a use is an access after it.
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    const auto touch = [](const QString &path, qint64 access, qint64 modified) {
        const struct timespec times[2] = {{time_t(access), 0}, {time_t(modified), 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
    };
    touch(fixture.R + "/usr/bin/editor", now + 3600, 1600000000);
    touch(fixture.flatpakDeploy + "/files/bin/boya", now + 1800, 1600000000);
    touch(fixture.userProgramFolder + "/deneme", now - 60, 1600000000);
    ProgramsStore store(ProgramsRoots::testRoots(fixture.R), noApplications());
    store.refresh(true);
    TestWait::until([&] { return !store.scanning() && !store.apps().isEmpty(); }, 30000);
    const QHash<QString, QDateTime> &used = store.lastUsed();
    EXPECT_EQ(used.value(fixture.R + "/usr/share/applications/editor.desktop"),
              QDateTime::fromSecsSinceEpoch(now + 3600));
    EXPECT_EQ(used.value(fixture.R + "/var/lib/flatpak/exports/share/applications/org.ornek.Boya.desktop"),
              QDateTime::fromSecsSinceEpoch(now + 1800));
    EXPECT_FALSE(used.contains(fixture.userEntry));
    // An entry whose program is not there has no last use, not its own file's access time.
    EXPECT_FALSE(used.contains(fixture.R + "/usr/share/applications/kde4/oyun.desktop"));
}

TEST_F(DesktopAppsTest, PrintListsEachApplicationOnItsLine)
{
    const LinuxRoot fixture(scratch() + "/R");
    QProcessEnvironment env;
    env.insert("XDG_CURRENT_DESKTOP", "XFCE");
    const ProgramRun run = runApplication({"--programs-print", "--programs-root", fixture.R}, 60000, env);
    EXPECT_EQ(run.status, 0) << run.errors.toStdString();
    EXPECT_EQ(run.lines, (QStringList{
                             "Boya\torg.ornek.Boya\tFlatpak\t-\t2.10",
                             "Deneme\tcom.ornek.deneme\tİndirilen\t-\t-",
                             "Düzenleyici\teditor\tPaket\teditor-pkg\t2.1-1",
                             "Kullanıcı Ortak\tortak\tİndirilen\t-\t-",
                             "Oyun\tkde4-oyun\tPaket\toyun\t1.0",
                             "Tools\taraclar\tSistem\taraclar\t9.4-3",
                             "XFCE Only\txfce\tİndirilen\t-\t-",
                             "Yerel\tyerel\tİndirilen\t-\t-",
                         }))
        << run.lines.join('\n').toStdString();
}

TEST_F(DesktopAppsTest, PrintLinesMarkMissingFields)
{
    ProgramInfo app;
    app.name = "Sekme\tli";
    EXPECT_EQ(ProgramsPrint::lines({app}), QStringList{"Sekme?li\t-\tİndirilen\t-\t-"});
}

TEST(DesktopAppsRecord, FlatpaksOfTheUserAndProgramsInTheHome)
{
    const ProgramsRoots roots = ProgramsRoots::testRoots("/R");
    const auto user =
        DesktopEntry::parse("[Desktop Entry]\nType=Application\nName=Not\nExec=/usr/bin/flatpak run "
                            "--command=not-al org.ornek.Not %U\n",
                            "/R/home/.local/share/flatpak/exports/share/applications/org.ornek.Not.desktop",
                            "org.ornek.Not.desktop");
    ASSERT_TRUE(user);
    const ProgramInfo flatpak = DesktopApps::record(*user, roots);
    EXPECT_EQ(flatpak.flatpakID, "org.ornek.Not");
    EXPECT_TRUE(flatpak.flatpakUser);
    EXPECT_EQ(flatpak.executable, "not-al");
    EXPECT_TRUE(flatpak.programPath.isEmpty());

    // A program in a shared bin folder of the home is the user's, but its folder is not its own.
    const auto own =
        DesktopEntry::parse("[Desktop Entry]\nType=Application\nName=Araç\nExec=/R/home/.local/bin/arac\n",
                            "/R/home/.local/share/applications/arac.desktop", "arac.desktop");
    const ProgramInfo tool = DesktopApps::record(*own, roots);
    EXPECT_EQ(tool.programPath, "/R/home/.local/bin/arac");
    EXPECT_EQ(DesktopApps::sizeStamp(tool, roots), "/R/home/.local/bin/arac");
    EXPECT_EQ(tool.flatpakID, std::nullopt);
}

// What the metadata names: the developer in either form, the Turkish name before the untranslated
// one and that before another language's, never a name that belongs to something else (the
// component's own, a release's); the desktop-file ids from the launchables, else from the id.
TEST(AppStreamParse, TheMakerTheIdsAndTheNewestRelease)
{
    const struct
    {
        QByteArray xml;
        QString developer;
        QStringList ids;
        std::optional<QString> version;
    } cases[] = {
        {"<component><id>org.a.B</id><name>Boya</name><developer_name>A Ekibi</developer_name></component>",
         "A Ekibi", {"org.a.B"}, std::nullopt},
        {"<component><id>org.a.B</id><developer id=\"a\"><name xml:lang=\"de\">A Team DE</name><name>A "
         "Team</name><name xml:lang=\"tr\">A Takımı</name></developer></component>",
         "A Takımı", {"org.a.B"}, std::nullopt},
        {"<component><id>eski.desktop</id><developer_name xml:lang=\"de\">Alt</developer_name></component>",
         "Alt", {"eski"}, std::nullopt},
        {"<component><id>org.a.B</id><launchable type=\"desktop-id\">b.desktop</launchable><launchable "
         "type=\"service\">b.service</launchable><releases><release version=\"2.0\"><description><p>"
         "<name>yok</name></p></description></release><release version=\"1.0\"/></releases></component>",
         "", {"b"}, QStringLiteral("2.0")},
    };
    for (const auto &c : cases) {
        const auto component = AppStream::parse(c.xml);
        ASSERT_TRUE(component) << c.xml.constData();
        EXPECT_EQ(component->developer, c.developer) << c.xml.constData();
        EXPECT_EQ(component->desktopIDs, c.ids) << c.xml.constData();
        EXPECT_EQ(component->version, c.version) << c.xml.constData();
    }
    EXPECT_FALSE(AppStream::parse("<components><component/></components>"));
    EXPECT_FALSE(AppStream::parse("<component><id>kırık"));
}
