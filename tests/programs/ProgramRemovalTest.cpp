#include "programs/ProgramRemoval.h"

#include "ProgramsFixture.h"
#include "TempHome.h"
#include "TestWait.h"
#include "platform/Dispatch.h"
#include "platform/ToolPaths.h"
#include "platform/Trash.h"
#include "programs/DesktopApps.h"
#include "programs/ProgramsPageModel.h"
#include "programs/ProgramsStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QThread>
#include <gtest/gtest.h>

using namespace ProgramsFixture;

namespace {

struct QueuedWork
{
    QList<std::function<void()>> blocks;
    ProgramsStore::Executor executor()
    {
        return [this](std::function<void()> fn) { blocks.append(std::move(fn)); };
    }
};

class ProgramRemovalTest : public TempHomeTest
{
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        Dispatch::setMain(&clock);
        R = scratch() + "/R";
        H = R + "/home";
        folder(H);
        aptLog = scratch() + "/apt-get.log";
        // Stands in for apt-get: a simulation removes the package and one that depends on it.
        ToolPaths::set("apt-get",
                       writeScript(scratch() + "/apt-get",
                                   "printf '%s\\n' \"$*\" >> '" + aptLog.toUtf8() +
                                       "'\n"
                                       "for a; do p=$a; done\ncase \"$p\" in\n"
                                       "ornek-paket) printf 'NOTE: This is only a simulation!\\n"
                                       "Remv ornek-eklenti [1.0-1]\\nRemv ornek-paket:amd64 [2.0-1]\\n' ;;\n"
                                       "*) echo \"E: Unable to locate package $p\" >&2; exit 100 ;;\n"
                                       "esac\n"));
    }
    void TearDown() override
    {
        store.reset();
        TempHomeTest::TearDown();
    }
    ProgramsStore &testStore()
    {
        store = std::make_unique<ProgramsStore>(ProgramsRoots::testRoots(R), noApplications());
        store->setWorkExecutor(work.executor());
        return *store;
    }
    void settle()
    {
        for (int i = 0; i < 5; ++i) {
            while (!work.blocks.isEmpty())
                work.blocks.takeFirst()();
            clock.runPending();
        }
    }
    ProgramsStore::UninstallPlan planOf(ProgramsStore &s, const ProgramInfo &app)
    {
        s.setPlan(std::nullopt);
        s.preparePlan(app);
        settle();
        EXPECT_TRUE(s.plan());
        return s.plan().value_or(ProgramsStore::UninstallPlan{});
    }
    ProgramInfo userEntry(const QString &home)
    {
        ProgramInfo app;
        app.path = file(home + "/.local/share/applications/com.ornek.deneme.desktop",
                        "[Desktop Entry]\nType=Application\nName=Deneme\nExec=deneme\n");
        app.name = "Deneme";
        app.bundleNames = {"Deneme Notları"};
        app.bundleID = "com.ornek.deneme.desktop";
        app.executable = "deneme";
        app.programPath = file(home + "/.local/bin/deneme", QByteArray(3000, 'p'));
        return app;
    }
    ProgramInfo packaged()
    {
        ProgramInfo app;
        app.path = file(R + "/usr/share/applications/ornek.desktop");
        app.name = "Örnek";
        app.bundleID = "ornek.desktop";
        app.package = "ornek-paket";
        app.executable = "ornek";
        return app;
    }
    QString logged() const
    {
        QFile f(aptLog);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    Dispatch::ManualScheduler clock;
    QueuedWork work;
    std::unique_ptr<ProgramsStore> store;
    QString R, H, aptLog;
};

} // namespace

TEST(ProgramRemovalCommands, PerKind)
{
    ProgramInfo own;
    own.path = "/h/.local/share/applications/x.desktop";
    own.programPath = "/h/Programlar/x/x";
    ProgramInfo package = own;
    package.package = "gnome-calculator";
    ProgramInfo userFlatpak = own;
    userFlatpak.flatpakID = "org.ornek.Boya";
    userFlatpak.flatpakUser = true;
    ProgramInfo systemFlatpak = userFlatpak;
    systemFlatpak.flatpakUser = false;
    systemFlatpak.package = "ignored-when-flatpak";

    EXPECT_EQ(ProgramRemoval::kind(own), ProgramRemoval::Kind::trash);
    EXPECT_EQ(ProgramRemoval::commandLine(own), "");
    EXPECT_EQ(ProgramRemoval::trashItems(own, "/h"), (QStringList{own.path, own.programPath}));
    // A program outside the home, or a folder other things live in, is not moved with it.
    for (const char *shared : {"/usr/bin/x", "/h/.local/bin", "/h/.local/bin/", "/h/bin", "/h/.local",
                               "/h/.local/share/applications", "/h", "/h2/x"}) {
        own.programPath = shared;
        EXPECT_EQ(ProgramRemoval::trashItems(own, "/h"), QStringList{own.path}) << shared;
    }
    own.programPath = "/h/.local/bin/x";
    EXPECT_EQ(ProgramRemoval::trashItems(own, "/h"), (QStringList{own.path, own.programPath}));
    EXPECT_EQ(ProgramRemoval::commandLine(package), "pkexec apt-get remove -y -- gnome-calculator");
    ToolPaths::set("apt-get", "/ara/apt-get");
    EXPECT_EQ(
        ProgramRemoval::commandArguments(package),
        (QStringList{ToolPaths::path("pkexec"), "/ara/apt-get", "remove", "-y", "--", "gnome-calculator"}));
    ToolPaths::reset();
    EXPECT_EQ(ProgramRemoval::commandLine(userFlatpak), "flatpak uninstall --user -y -- org.ornek.Boya");
    EXPECT_EQ(ProgramRemoval::commandLine(systemFlatpak), "flatpak uninstall --system -y -- org.ornek.Boya");

    EXPECT_EQ(ProgramRemoval::removedPackages("Reading...\nRemv libx:amd64 [1.0] (x)\nInst y\nRemv z [2]\n"
                                              "  Remv not-at-line-start\nRemv z [2]\n"),
              (QStringList{"libx:amd64", "z"}));
}

TEST_F(ProgramRemovalTest, UserEntryGoesToTheTrashWithItsLeftoversAndComesBack)
{
    ProgramsStore &s = testStore();
    const ProgramInfo app = userEntry(H);
    const QString config = file(H + "/.config/com.ornek.deneme/ayar.ini", "a=1");
    const QString cache = file(H + "/.cache/deneme/x", QByteArray(500, 'c'));
    const QString unsure = folder(H + "/.local/share/Deneme Notları"); // a name only: not sure
    const auto plan = planOf(s, app);
    EXPECT_EQ(plan.command, "");
    EXPECT_EQ(plan.trashItems, (QStringList{app.path, app.programPath}));
    ASSERT_EQ(plan.leftovers.size(), 3);
    QSet<QString> selected;
    for (const LeftoverItem &item : plan.leftovers) {
        if (item.certain)
            selected << item.path;
    }
    EXPECT_EQ(selected, (QSet<QString>{QFileInfo(config).path(), QFileInfo(cache).path()}));
    // The program counts with the entry.
    ASSERT_TRUE(plan.sizes.contains(app.programPath));
    EXPECT_EQ(ProgramsPageModel::sheetTotal(plan, selected),
              plan.sizes.value(app.path) + plan.sizes.value(app.programPath) +
                  plan.sizes.value(QFileInfo(config).path()) + plan.sizes.value(QFileInfo(cache).path()));

    std::optional<std::pair<int, QStringList>> result;
    s.uninstall(plan, selected, [&](int moved, const QStringList &failed) { result = {moved, failed}; });
    settle();
    ASSERT_TRUE(result);
    EXPECT_EQ(result->first, 4);
    EXPECT_TRUE(result->second.isEmpty());
    EXPECT_EQ(s.message(),
              "“Deneme” ve 2 artık Çöp Sepeti'ne taşındı. Geri almak için Çöp Sepeti › Geri Yükle.");
    for (const QString &gone : {app.path, app.programPath, QFileInfo(config).path(), QFileInfo(cache).path()})
        EXPECT_FALSE(QFile::exists(gone)) << gone.toStdString();
    EXPECT_TRUE(QFile::exists(unsure)); // not ticked, stays
    QStringList trashed = QDir(R + "/Trash").entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    trashed.sort();
    EXPECT_EQ(trashed, (QStringList{"com.ornek.deneme", "com.ornek.deneme.desktop", "deneme", "deneme 2"}));

    ASSERT_TRUE(s.canUndoRemoval());
    std::optional<int> back;
    s.undoRemoval([&](int count, const QStringList &) { back = count; });
    settle();
    EXPECT_EQ(back, 4);
    EXPECT_FALSE(s.canUndoRemoval());
    EXPECT_EQ(s.message(), "4 öğe yerine geri kondu.");
    for (const QString &there : {app.path, app.programPath, config, cache})
        EXPECT_TRUE(QFile::exists(there)) << there.toStdString();
    EXPECT_TRUE(QDir(R + "/Trash").isEmpty());
    EXPECT_TRUE(logged().isEmpty()); // no package manager asked

    // A later removal of another kind leaves nothing to put back from this one.
    s.uninstall(plan, {});
    settle();
    ASSERT_TRUE(s.canUndoRemoval());
    s.removeOrphans({});
    settle();
    EXPECT_FALSE(s.canUndoRemoval());
}

TEST_F(ProgramRemovalTest, UndoFromTheFreedesktopTrashNeverReplaces)
{
    // The user's folders: the freedesktop Trash of the (test) home, with info files.
    store = std::make_unique<ProgramsStore>(ProgramsRoots::standard(home()), noApplications());
    store->setWorkExecutor(work.executor());
    const ProgramInfo app = userEntry(home());
    ProgramsStore::UninstallPlan plan;
    plan.app = app;
    plan.trashItems = ProgramRemoval::trashItems(app, home());
    store->uninstall(plan, {});
    settle();
    EXPECT_FALSE(QFile::exists(app.path));
    const QString trash = FileSystem::homeTrashFolder();
    EXPECT_EQ(QDir(trash + "/info").entryList(QDir::Files).size(), 2);
    // Something took the program's place meanwhile: it stays, the program stays in the Trash.
    file(app.programPath, "yeni");
    std::optional<QStringList> failed;
    store->undoRemoval([&](int, const QStringList &names) { failed = names; });
    settle();
    EXPECT_EQ(failed, QStringList{"deneme"});
    EXPECT_EQ(store->message(), "1 öğe geri kondu; konamayan: deneme");
    EXPECT_TRUE(QFile::exists(app.path));
    QFile program(app.programPath);
    ASSERT_TRUE(program.open(QIODevice::ReadOnly));
    EXPECT_EQ(program.readAll(), "yeni");
    EXPECT_EQ(QDir(trash + "/info").entryList(QDir::Files), QStringList{"deneme.trashinfo"});
}

TEST_F(ProgramRemovalTest, PackageShowsItsCommandAndDependentsAndNeverRunsInTestMode)
{
    ProgramsStore &s = testStore();
    const ProgramInfo app = packaged();
    const QString config = folder(H + "/.config/ornek");
    const auto plan = planOf(s, app);
    EXPECT_EQ(plan.command, "pkexec apt-get remove -y -- ornek-paket");
    EXPECT_EQ(plan.dependents, QStringList{"ornek-eklenti"});
    EXPECT_EQ(plan.simulationError, "");
    EXPECT_TRUE(plan.trashItems.isEmpty());
    EXPECT_EQ(ProgramsPageModel::dependentsNotice(plan),
              std::optional<QString>("Bu pakete bağlı 1 paket de kaldırılacak: ornek-eklenti"));
    EXPECT_EQ(logged(), "-s remove -- ornek-paket\n");

    bool done = false;
    s.uninstall(plan, {config}, [&](int moved, const QStringList &) {
        done = true;
        EXPECT_EQ(moved, 0);
    });
    settle();
    EXPECT_TRUE(done);
    EXPECT_EQ(s.lastCommand(), "pkexec apt-get remove -y -- ornek-paket");
    EXPECT_EQ(s.message(),
              "Deneme kipi: kaldırma komutu çalıştırılmadı: pkexec apt-get remove -y -- ornek-paket");
    // Nothing ran and nothing moved: the package's files are never touched by us.
    EXPECT_EQ(logged(), "-s remove -- ornek-paket\n");
    EXPECT_TRUE(QFile::exists(app.path));
    EXPECT_TRUE(QFile::exists(config));

    // apt's complaint is shown when it cannot say.
    ProgramInfo unknown = app;
    unknown.package = "bilinmeyen";
    const auto failed = planOf(s, unknown);
    EXPECT_TRUE(failed.dependents.isEmpty());
    EXPECT_EQ(failed.simulationError, "Unable to locate package bilinmeyen");
    EXPECT_EQ(ProgramsPageModel::dependentsNotice(failed),
              std::optional<QString>("apt-get ile denenemedi: Unable to locate package bilinmeyen"));
    // A Flatpak is not asked of apt.
    ProgramInfo flatpak = app;
    flatpak.flatpakID = "org.ornek.Boya";
    flatpak.flatpakUser = true;
    EXPECT_EQ(planOf(s, flatpak).command, "flatpak uninstall --user -y -- org.ornek.Boya");
    EXPECT_EQ(logged(), "-s remove -- ornek-paket\n-s remove -- bilinmeyen\n");
}

TEST_F(ProgramRemovalTest, PackageRemovalRunsThroughPkexecThenTrashesLeftovers)
{
    const QString pkexecLog = scratch() + "/pkexec.log";
    const QString status = scratch() + "/status";
    file(status, "0");
    // pkexec's own line when it cannot ask (127), as it writes it.
    ToolPaths::set("pkexec", writeScript(scratch() + "/pkexec",
                                         "printf '%s\\n' \"$*\" >> '" + pkexecLog.toUtf8() + "'\ns=$(cat '" +
                                             status.toUtf8() +
                                             "')\n[ \"$s\" = 127 ] && echo 'Error executing command as "
                                             "another user: No authentication agent found.' >&2\n"
                                             "exit $s\n"));
    Dispatch::setMain(nullptr); // the command runs on a global queue; answers come on the real loop
    ProgramsStore standard(ProgramsRoots::standard(home()), noApplications());
    const QString config = folder(home() + "/.config/ornek");
    ProgramsStore::UninstallPlan plan;
    plan.app = packaged();
    plan.command = ProgramRemoval::commandLine(plan.app);
    // dpkg keeps the package's configuration after "apt-get remove".
    const QString kept = file(scratch() + "/etc/ornek/ornek.conf");
    plan.leftovers = {LeftoverItem{config, "Ayarlar", false, true, "program adı"},
                      LeftoverItem{kept, "Paket yapılandırması", true, true, "x", "ornek-paket"}};
    auto waitForMessage = [&] { TestWait::until([&] { return standard.message().has_value(); }); };

    // The password dialog dismissed: nothing else happens.
    file(status, "126");
    standard.uninstall(plan, {config});
    waitForMessage();
    EXPECT_EQ(standard.message(), "Yönetici işlemi yapılmadı.");
    EXPECT_TRUE(QFile::exists(config));
    // No agent to ask for the password: pkexec's reason beside ours.
    file(status, "127");
    standard.setMessage(std::nullopt);
    standard.uninstall(plan, {config});
    waitForMessage();
    EXPECT_EQ(standard.message(), "Yönetici işlemi yapılmadı. Error executing command as another user: No "
                                  "authentication agent found.");
    EXPECT_TRUE(QFile::exists(config));

    file(status, "0");
    standard.setMessage(std::nullopt);
    standard.uninstall(plan, {config});
    waitForMessage();
    EXPECT_EQ(standard.message(), "“Örnek” kaldırıldı; 1 artık Çöp Sepeti'ne taşındı. Yapılandırma dosyaları "
                                  "kaldı; silmek için: pkexec apt-get purge -y -- ornek-paket");
    EXPECT_TRUE(QFile::exists(kept));
    EXPECT_FALSE(QFile::exists(config));
    QFile calls(pkexecLog);
    ASSERT_TRUE(calls.open(QIODevice::ReadOnly));
    const QString expected = ToolPaths::path("apt-get") + " remove -y -- ornek-paket\n";
    EXPECT_EQ(QString::fromUtf8(calls.readAll()), expected + expected + expected);
}

// System leftovers go through one pkexec prompt: units stopped first, a package's kept
// configuration purged, entries of the system folders moved; nothing else is taken, and pkexec's
// reason is shown when it could not ask.
TEST_F(ProgramRemovalTest, SystemLeftoversThroughOnePrompt)
{
    ProgramsStore &s = testStore();
    const QString unit =
        file(R + "/etc/systemd/system/deneme.service", "[Service]\nExecStart=/usr/bin/deneme\n");
    const QString data = folder(R + "/var/lib/deneme");
    const QString conf = file(R + "/etc/deneme/deneme.conf");
    const QString outside = file(R + "/etc/passwd");
    const QString deep = file(R + "/var/lib/deneme/ic/veri");
    s.removeAdminItems(QList<LeftoverItem>{
        {unit, "Sistem hizmeti", true, true, "masaüstü kimliği", {}},
        {data, "Uygulama verisi (sistem)", true, true, "program adı", {}},
        {conf, "Paket yapılandırması", true, true, "x", "deneme"},
        {outside, "?", true, true, "x", {}},
        {deep, "?", true, true, "x", {}},
        {conf, "Paket yapılandırması", true, true, "x", "-o=kotu"},
    });
    EXPECT_EQ(s.message(), "Deneme kipi: yönetici komutu çalıştırılmadı.");
    ASSERT_TRUE(s.lastCommand());
    const QString command = *s.lastCommand();
    const QString systemctl = ToolPaths::path("systemctl");
    for (const QString &part :
         QStringList{systemctl + " disable --now -- deneme.service",
                     ToolPaths::path("apt-get") + " purge -y -- deneme", "/bin/mv " + unit + " ",
                     "/bin/mv " + data + " ", systemctl + " daemon-reload"})
        EXPECT_TRUE(command.contains(part)) << part.toStdString() << "\n" << command.toStdString();
    for (const QString &absent : QStringList{"passwd", "ic/veri", "kotu", "/bin/mv " + conf})
        EXPECT_FALSE(command.contains(absent)) << absent.toStdString();
    EXPECT_TRUE(QFile::exists(unit) && QFile::exists(data) && QFile::exists(conf));
    EXPECT_EQ(logged(), "");

    // Outside test roots: the purge runs through pkexec (a stand-in that runs the script).
    const QString pkexecStatus = scratch() + "/pkexec.status";
    file(pkexecStatus, "0");
    ToolPaths::set("pkexec",
                   writeScript(scratch() + "/pkexec", "s=$(cat '" + pkexecStatus.toUtf8() +
                                                          "')\n[ \"$s\" = 0 ] && exec \"$@\"\n"
                                                          "echo 'Error executing command as another "
                                                          "user: Not authorized' >&2\nexit $s\n"));
    const QString kept = file(H + "/etc/eski/eski.conf");
    ToolPaths::set("apt-get",
                   writeScript(scratch() + "/apt-get", "printf '%s\\n' \"$*\" >> '" + aptLog.toUtf8() +
                                                           "'\nrm -f '" + kept.toUtf8() + "'\n"));
    Dispatch::setMain(nullptr);
    ProgramsStore standard(ProgramsRoots::standard(home()), noApplications());
    auto waitForMessage = [&] { TestWait::until([&] { return standard.message().has_value(); }); };
    const QList<LeftoverItem> purge{{kept, "Paket yapılandırması", true, true, "x", "eski"}};
    standard.removeAdminItems(purge);
    waitForMessage();
    EXPECT_EQ(standard.message(), "Paket yapılandırması apt-get purge ile silindi (Çöp Sepeti'ne gitmez).");
    EXPECT_EQ(logged(), "purge -y -- eski\n");
    EXPECT_FALSE(QFile::exists(kept));

    for (const auto &[status, expected] :
         {std::pair<QByteArray, QString>{"126", "Yönetici işlemi yapılmadı."},
          {"127", "Yönetici işlemi yapılmadı. Error executing command as another user: Not authorized"}}) {
        file(pkexecStatus, status);
        standard.setMessage(std::nullopt);
        standard.removeAdminItems(purge);
        waitForMessage();
        EXPECT_EQ(standard.message(), expected);
    }
}

// No name read from a file reaches a package tool unless it fits its grammar, and every name that
// does comes after "--": whatever the name, the tool never reads it as an option or as two words.
TEST_F(ProgramRemovalTest, NamesThatDoNotFitReachNoTool)
{
    const QString cacheLog = scratch() + "/apt-cache.log";
    ToolPaths::set("apt-cache", writeScript(scratch() + "/apt-cache",
                                            "printf '%s|' \"$@\" >> '" + cacheLog.toUtf8() + "'\necho >> '" +
                                                cacheLog.toUtf8() + "'\nexit 100\n"));
    const ProgramsRoots roots = ProgramsRoots::testRoots(R);
    const QStringList hostile{"--all", "-y",         "--purge", "a b",           "a'b", "a\"b",
                              "a\nb",  "$(touch x)", "`id`",    "ornek-paket\n", "x"};
    for (const QString &name : hostile) {
        ProgramInfo package = packaged();
        package.package = name;
        ProgramInfo flatpak = package;
        flatpak.flatpakID = name;
        flatpak.flatpakUser = true;
        for (const ProgramInfo &app : {package, flatpak}) {
            EXPECT_TRUE(ProgramRemoval::refusal(app)) << name.toStdString();
            EXPECT_EQ(ProgramRemoval::commandArguments(app), QStringList()) << name.toStdString();
            EXPECT_EQ(ProgramRemoval::commandLine(app), "") << name.toStdString();
        }
        EXPECT_FALSE(ProgramRemoval::simulate(name).error.isEmpty()) << name.toStdString();
        EXPECT_EQ(DesktopApps::signature(package, roots), "dpkg paketi") << name.toStdString();
    }
    EXPECT_EQ(logged(), "");
    EXPECT_FALSE(QFile::exists(cacheLog));
    ProgramInfo refused = packaged();
    refused.flatpakID = "--all";
    EXPECT_EQ(ProgramRemoval::refusal(refused),
              "“--all” geçerli bir Flatpak uygulama kimliği değil; kaldırma komutu çalıştırılmadı.");
    refused.flatpakID.reset();
    refused.package = "a\nb";
    EXPECT_EQ(ProgramRemoval::refusal(refused),
              "“a\uFFFDb” geçerli bir Debian paket adı değil; kaldırma komutu çalıştırılmadı.");

    // Flatpak's own rules, as `flatpak uninstall` applies them; "-" only in the last segment.
    for (const char *id : {"org.ornek", "org.ornek-x.Boya", "org.1ornek.Boya", ".org.ornek.Boya",
                           "org..ornek.Boya", "org.ornek.Boya.", "org.ornek.Boya!", "org.örnek.Boya"}) {
        ProgramInfo app = packaged();
        app.flatpakID = QString::fromUtf8(id);
        EXPECT_TRUE(ProgramRemoval::refusal(app)) << id;
    }
    EXPECT_FALSE(ProgramRemoval::refusal(packaged()));
    for (const char *id : {"org.ornek.Boya", "io.github.ornek_kisi.Uygulama-Beta", "org.ornek.-x"}) {
        ProgramInfo app = packaged();
        app.flatpakID = QString::fromUtf8(id);
        EXPECT_EQ(ProgramRemoval::commandArguments(app).mid(3), (QStringList{"-y", "--", id})) << id;
    }
    for (const char *name : {"g++-12", "libc6:amd64", "0ad", "python3.11"}) {
        ProgramInfo app = packaged();
        app.package = QString::fromUtf8(name);
        EXPECT_EQ(ProgramRemoval::commandArguments(app).mid(3), (QStringList{"-y", "--", name})) << name;
        EXPECT_EQ(ProgramRemoval::simulate(name).error, QString("Unable to locate package ") + name);
        DesktopApps::signature(app, roots);
    }
    EXPECT_EQ(logged(), "-s remove -- g++-12\n-s remove -- libc6:amd64\n-s remove -- 0ad\n"
                        "-s remove -- python3.11\n");
    QFile asked(cacheLog);
    ASSERT_TRUE(asked.open(QIODevice::ReadOnly));
    QByteArray expected;
    for (const char *name : {"g++-12", "libc6:amd64", "0ad", "python3.11"})
        expected += "-o|Dir=" + R.toUtf8() +
                    "/|-o|Dir::Cache::pkgcache=|-o|Dir::Cache::srcpkgcache=|policy|--|" + name + "|\n";
    EXPECT_EQ(asked.readAll(), expected);
}

// A desktop entry any program of the user can place, "--all.desktop" among the user's Flatpak
// exports, once read as the id "--all" and run as `flatpak uninstall --user -y --all`: it never
// reaches flatpak, while a real id does, after "--".
TEST_F(ProgramRemovalTest, FlatpakEntryNamedLikeAnOptionNeverReachesFlatpak)
{
    const QString flatpakLog = scratch() + "/flatpak.log";
    ToolPaths::set("flatpak",
                   writeScript(scratch() + "/flatpak", "printf '%s|' \"$@\" >> '" + flatpakLog.toUtf8() +
                                                           "'\necho >> '" + flatpakLog.toUtf8() + "'\n"));
    const QString exports = H + "/.local/share/flatpak/exports/share/applications/";
    file(exports + "--all.desktop", "[Desktop Entry]\nType=Application\nName=Her Şey\nExec=/bin/true\n");
    file(exports + "org.ornek.Boya.desktop",
         "[Desktop Entry]\nType=Application\nName=Boya\nExec=/usr/bin/flatpak run org.ornek.Boya\n");
    const QList<ProgramInfo> apps = DesktopApps::scan(ProgramsRoots::testRoots(R));
    QHash<QString, ProgramInfo> byFlatpak;
    for (const ProgramInfo &app : apps)
        if (app.flatpakID)
            byFlatpak.insert(*app.flatpakID, app);
    ASSERT_EQ(byFlatpak.keys().size(), 2);
    ASSERT_TRUE(byFlatpak.contains("--all"));
    ASSERT_TRUE(byFlatpak.contains("org.ornek.Boya"));

    // The store as a real run has it (not the test roots, which never run a command).
    Dispatch::setMain(nullptr);
    ProgramsStore standard(ProgramsRoots::standard(home()), noApplications());
    ProgramsStore::UninstallPlan plan;
    plan.app = byFlatpak.value("--all");
    plan.command = ProgramRemoval::commandLine(plan.app);
    EXPECT_EQ(plan.command, "");
    EXPECT_EQ(ProgramsPageModel::removalNotice(plan),
              "“--all” geçerli bir Flatpak uygulama kimliği değil; kaldırma komutu çalıştırılmadı.");
    std::optional<int> moved;
    standard.uninstall(plan, {}, [&](int count, const QStringList &) { moved = count; });
    TestWait::until([&] { return moved.has_value(); });
    EXPECT_EQ(moved, 0);
    EXPECT_EQ(standard.message(),
              "“--all” geçerli bir Flatpak uygulama kimliği değil; kaldırma komutu çalıştırılmadı.");
    EXPECT_FALSE(QFile::exists(flatpakLog));

    plan.app = byFlatpak.value("org.ornek.Boya");
    plan.command = ProgramRemoval::commandLine(plan.app);
    standard.setMessage(std::nullopt);
    standard.uninstall(plan, {});
    TestWait::until([&] { return standard.message().has_value(); });
    QFile calls(flatpakLog);
    ASSERT_TRUE(calls.open(QIODevice::ReadOnly));
    EXPECT_EQ(calls.readAll(), "uninstall|--user|-y|--|org.ornek.Boya|\n");
}
