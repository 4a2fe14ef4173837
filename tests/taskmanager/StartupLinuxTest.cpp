#include "FakeSystemctl.h"
#include "StartupSteps.h"
#include "TempHome.h"
#include "platform/Dispatch.h"
#include "platform/FileSystem.h"
#include "platform/InstalledApps.h"
#include "platform/ProcessTable.h"
#include "platform/SystemdUnits.h"
#include "platform/ToolPaths.h"
#include "platform/sim/SimDesktop.h"
#include "platform/sim/SimProcessTable.h"
#include "taskmanager/StartupAutostartSession.h"
#include "taskmanager/StartupAutostartSource.h"
#include "taskmanager/StartupPrint.h"
#include "taskmanager/StartupRows.h"
#include "taskmanager/StartupScan.h"
#include "taskmanager/StartupSource.h"
#include "taskmanager/StartupStore.h"
#include "taskmanager/StartupUnitSource.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <cstring>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

QByteArray desktop(const QByteArray &name, const QByteArray &exec, const QByteArray &more = {})
{
    return "[Desktop Entry]\nType=Application\nName=" + name + "\nExec=" + exec + "\n" + more;
}

// desktop-file-validate's verdict on a file; empty when it accepts it.
QString validatorComplaints(const QString &path)
{
    QProcess validate;
    validate.start("desktop-file-validate", {path});
    if (!validate.waitForFinished(30000))
        return "desktop-file-validate did not end";
    const QString out = QString::fromUtf8(validate.readAllStandardOutput() + validate.readAllStandardError());
    return validate.exitCode() == 0 && !out.contains("error:") ? QString() : out + " (exit " +
                                                                    QString::number(validate.exitCode()) + ")";
}

class StartupLinuxTest : public TempHomeTest
{
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        Dispatch::setMain(&clock);
        bin = scratch() + "/bin";
        tool("notlar");
        tool("sync");
        tool("tracker");
        autostart = home() + "/.config/autostart";
        systemAutostart = scratch() + "/root/etc/xdg/autostart";
        userUnits = home() + "/.config/systemd/user";
        state = scratch() + "/systemd";
        QDir().mkpath(state);
        ToolPaths::set("systemctl", writeScript(scratch() + "/fake/systemctl",
                                                fakeSystemctlScript(state.toUtf8(), userUnits.toUtf8())));
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(scratch() + "/run"));
        QDir().mkpath(scratch() + "/run");
        store = std::make_unique<StartupStore>(apps, sim, ProcessTable::shared());
        store->setWorkExecutor([this](std::function<void()> fn) { work.append(std::move(fn)); });
    }
    void TearDown() override
    {
        store.reset();
        if (managerSocket >= 0)
            ::close(managerSocket);
        qunsetenv("XDG_RUNTIME_DIR");
        TempHomeTest::TearDown();
    }
    QString tool(const QString &name) { return writeScript(bin + "/" + name, "exit 0\n"); }
    void link(const QString &to, const QString &at)
    {
        QDir().mkpath(QFileInfo(at).absolutePath());
        ASSERT_TRUE(QFile::link(to, at)) << at.toStdString();
    }
    // The fixture of a fresh home: one entry of the user's, one system entry the user's copy
    // hides, one enabled and one masked unit of the user's.
    void freshHome()
    {
        writeFile(autostart + "/notlar.desktop", desktop("Notlar", bin.toUtf8() + "/notlar --arka %U"));
        const QByteArray tracker = desktop("İzleyici", bin.toUtf8() + "/tracker", "Icon=folder\n");
        writeFile(systemAutostart + "/tracker.desktop", tracker);
        writeFile(autostart + "/tracker.desktop", tracker + "Hidden=true\n");
        writeFile(userUnits + "/sync.service", "[Unit]\nDescription=Eşitleme\n[Service]\nExecStart=-@" +
                                                   bin.toUtf8() + "/sync sync --daemon\nRestart=always\n"
                                                   "[Install]\nWantedBy=default.target\n");
        link("../sync.service", userUnits + "/default.target.wants/sync.service");
        link("/dev/null", userUnits + "/masked.service");
    }
    void settle()
    {
        for (int i = 0; i < 10; ++i) {
            while (!work.isEmpty())
                work.takeFirst()();
            clock.runPending();
        }
    }
    void scan()
    {
        store->scan(true);
        settle();
    }
    std::optional<StartupItem> item(const QString &label) { return StartupSteps::item(*store, label); }
    std::optional<bool> toggle(const QString &label, bool enable)
    {
        return StartupSteps::toggle(*store, label, enable, [this] { settle(); });
    }
    QStringList argv()
    {
        QFile file(state + "/argv.log");
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    }
    // The user manager's socket, as a running systemd --user leaves it.
    void userManagerAnswers()
    {
        QDir().mkpath(scratch() + "/run/systemd");
        managerSocket = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray path = QFile::encodeName(scratch() + "/run/systemd/private");
        ASSERT_LT(size_t(path.size()), sizeof address.sun_path);
        std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
        ASSERT_EQ(::bind(managerSocket, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    }

    Dispatch::ManualScheduler clock;
    QList<std::function<void()>> work;
    InstalledApps apps;
    SimDesktop sim;
    std::unique_ptr<StartupStore> store;
    QString bin, autostart, systemAutostart, userUnits, state;
    int managerSocket = -1;
};

} // namespace

TEST(SystemdUnitTest, ReadsWhatTheTabShows)
{
    const auto unit = SystemdUnit::parse("# comment\n[Unit]\nDescription=Yedek  \n[Service]\nExecStart=\n"
                                         "ExecStart=+!/usr/bin/yedek \"iki kelime\" 'tek' a\\ b\n"
                                         "ExecStart=/second\nRestart=on-failure\n[Install]\n"
                                         "WantedBy=default.target graphical-session.target\nRequiredBy=x.target\n");
    ASSERT_TRUE(unit);
    EXPECT_EQ(unit->description, "Yedek");
    EXPECT_EQ(unit->execStart, (QStringList{"/usr/bin/yedek", "iki kelime", "tek", "a b"}));
    EXPECT_EQ(unit->wantedBy, (QStringList{"default.target", "graphical-session.target", "x.target"}));
    EXPECT_TRUE(unit->restarts);

    const auto timer = SystemdUnit::parse("[Timer]\nOnCalendar=daily\nOnUnitActiveSec=1h 30min\nUnit=yedek.service\n");
    ASSERT_TRUE(timer);
    EXPECT_TRUE(timer->calendar);
    EXPECT_EQ(timer->interval, 5400);
    EXPECT_EQ(timer->unit, "yedek.service");

    EXPECT_FALSE(SystemdUnit::parse("\x7f" "ELF\x01\x02 binary with no section"));
    const struct
    {
        const char *text;
        std::optional<qint64> seconds;
    } spans[] = {{"90", 90}, {"15min", 900}, {"2d", 172800}, {"1h 5s", 3605}, {"500ms", 0}, {"abc", std::nullopt},
                 {"", std::nullopt}, {"5 parsecs", std::nullopt}};
    for (const auto &span : spans)
        EXPECT_EQ(SystemdUnit::timeSpan(span.text), span.seconds) << span.text;
}

TEST_F(StartupLinuxTest, ScanFindsEntriesAndUnitsWithTheirStates)
{
    freshHome();
    // Not for this session, and one whose TryExec is not installed.
    writeFile(systemAutostart + "/gnome-only.desktop", desktop("Yalnız", bin.toUtf8() + "/notlar", "OnlyShowIn=GNOME;\n"));
    writeFile(systemAutostart + "/kde-yok.desktop", desktop("KDE", bin.toUtf8() + "/notlar", "NotShowIn=KDE;\n"));
    writeFile(systemAutostart + "/gone.desktop", desktop("Gitti", "gone-tool", "TryExec=gone-tool\n"));
    writeFile(autostart + "/gnome-off.desktop", desktop("Kapalı", bin.toUtf8() + "/notlar",
                                                        "X-GNOME-Autostart-enabled=false\n"));
    // A user unit of the vendor's, enabled for everyone; the user's own disabled unit; a timer.
    // No manager answers here, so whether the enabled units run is unknown.
    writeFile(root() + "/usr/lib/systemd/user/vendor.service", "[Service]\nExecStart=/usr/bin/vendor\n");
    link(root() + "/usr/lib/systemd/user/vendor.service", root() + "/etc/systemd/user/default.target.wants/vendor.service");
    writeFile(userUnits + "/own-off.service", "[Service]\nExecStart=/x\n[Install]\nWantedBy=default.target\n");
    writeFile(userUnits + "/no-install.service", "[Service]\nExecStart=/x\n");
    writeFile(root() + "/usr/lib/systemd/system/yedek.timer", "[Timer]\nOnCalendar=weekly\n");
    writeFile(root() + "/usr/lib/systemd/system/yedek.service", "[Service]\nExecStart=/usr/sbin/yedek --hepsi\n");
    link(root() + "/usr/lib/systemd/system/yedek.timer", root() + "/etc/systemd/system/timers.target.wants/yedek.timer");
    writeFile(root() + "/usr/lib/systemd/system/getty@.service", "[Service]\nExecStart=" + bin.toUtf8() + "/sync %I\n");
    link(root() + "/usr/lib/systemd/system/getty@.service",
         root() + "/etc/systemd/system/getty.target.wants/getty@tty1.service");
    // The vendor's own .wants links are static parts of the system, not something enabled.
    writeFile(root() + "/usr/lib/systemd/system/static.service", "[Service]\nExecStart=/x\n");
    link(root() + "/usr/lib/systemd/system/static.service",
         root() + "/usr/lib/systemd/system/sysinit.target.wants/static.service");
    scan();

    const struct
    {
        const char *label;
        StartupKind kind;
        StartupScope scope;
        StartupState state;
        QString schedule;
        bool missing = false;
    } expected[] = {
        {"notlar", StartupKind::loginItem, StartupScope::userAgent, StartupState::loaded, "oturum açılınca"},
        {"tracker", StartupKind::loginItem, StartupScope::systemAgent, StartupState::disabled, "oturum açılınca"},
        {"gnome-only", StartupKind::loginItem, StartupScope::systemAgent, StartupState::off,
         "oturum açılınca (yalnız GNOME)"},
        {"kde-yok", StartupKind::loginItem, StartupScope::systemAgent, StartupState::loaded,
         "oturum açılınca (KDE hariç)"},
        {"gone", StartupKind::loginItem, StartupScope::systemAgent, StartupState::off, "oturum açılınca", true},
        {"gnome-off", StartupKind::loginItem, StartupScope::userAgent, StartupState::disabled, "oturum açılınca"},
        {"sync.service", StartupKind::agent, StartupScope::userAgent, StartupState::unknown,
         "oturum açılınca, sürekli (kapanınca yeniden başlar)"},
        {"masked.service", StartupKind::agent, StartupScope::userAgent, StartupState::disabled, ""},
        {"vendor.service", StartupKind::agent, StartupScope::systemAgent, StartupState::unknown, "oturum açılınca", true},
        {"own-off.service", StartupKind::agent, StartupScope::userAgent, StartupState::off, "istek üzerine", true},
        {"yedek.timer", StartupKind::daemon, StartupScope::systemDaemon, StartupState::unknown, "takvime göre", true},
        {"getty@tty1.service", StartupKind::daemon, StartupScope::systemDaemon, StartupState::unknown,
         "açılışta"}, // the system's manager starts it at boot
    };
    for (const auto &e : expected) {
        SCOPED_TRACE(e.label);
        const auto found = item(e.label);
        ASSERT_TRUE(found);
        EXPECT_EQ(found->kind, e.kind);
        EXPECT_EQ(found->scope, e.scope);
        EXPECT_EQ(found->state, e.state);
        EXPECT_EQ(found->schedule, e.schedule);
        EXPECT_EQ(found->missingProgram, e.missing);
    }
    EXPECT_FALSE(item("no-install.service")) << "a unit that cannot be enabled is not a startup item";
    EXPECT_FALSE(item("static.service"));
    EXPECT_EQ(store->items().size(), qsizetype(std::size(expected)));

    // Program and arguments: field codes dropped; ExecStart prefixes dropped; a timer runs its service.
    EXPECT_EQ(item("notlar")->program, bin + "/notlar");
    EXPECT_EQ(item("notlar")->arguments, (QStringList{bin + "/notlar", "--arka"}));
    EXPECT_EQ(item("sync.service")->arguments, (QStringList{bin + "/sync", "sync", "--daemon"}));
    EXPECT_EQ(item("yedek.timer")->program, "/usr/sbin/yedek");
    EXPECT_EQ(item("getty@tty1.service")->plistPath, root() + "/usr/lib/systemd/system/getty@.service");
    // The system entry keeps its own file as identity; the user's copy only switches it.
    EXPECT_EQ(item("tracker")->plistPath, systemAutostart + "/tracker.desktop");
    EXPECT_EQ(item("masked.service")->plistPath, userUnits + "/masked.service");
    // Names from the entry and the unit; the icon from the entry.
    EXPECT_EQ(store->displayName(*item("notlar")), "Notlar");
    EXPECT_EQ(store->displayName(*item("sync.service")), "Eşitleme");
    EXPECT_EQ(store->displayName(*item("vendor.service")), "vendor service");

    EXPECT_EQ(StartupPrint::lines({*item("tracker"), *item("masked.service")}),
              (QStringList{"Oturum öğesi\tDevre dışı\ttracker\t" + systemAutostart + "/tracker.desktop",
                           "Kullanıcı servisi\tDevre dışı\tmasked.service\t" + userUnits + "/masked.service"}));
}

TEST_F(StartupLinuxTest, HostileFilesGiveInvalidItemsAndNeverHang)
{
    writeFile(autostart + "/huge.desktop", "[Desktop Entry]\nName=x\n" + QByteArray(4 * 1024 * 1024, 'a'));
    writeFile(autostart + "/binary.desktop", QByteArray("\x00\x01\x02\xff\xfe", 5));
    ASSERT_EQ(::mkfifo(QFile::encodeName(autostart + "/fifo.desktop").constData(), 0644), 0);
    QDir().mkpath(userUnits + "/default.target.wants");
    ASSERT_EQ(::mkfifo(QFile::encodeName(userUnits + "/fifo.service").constData(), 0644), 0);
    link("../fifo.service", userUnits + "/default.target.wants/fifo.service");
    writeFile(userUnits + "/huge.service", "[Service]\nExecStart=/x\n" + QByteArray(5 * 1024 * 1024, '#') +
                                               "\n[Install]\nWantedBy=default.target\n");
    link("../huge.service", userUnits + "/default.target.wants/huge.service");
    scan();
    for (const char *label : {"binary", "fifo", "fifo.service", "huge.service"}) {
        SCOPED_TRACE(label);
        const auto found = item(label);
        ASSERT_TRUE(found);
        EXPECT_TRUE(found->invalid);
        EXPECT_FALSE(found->program);
    }
    // Switching a FIFO entry off reads it through the bounded reader and gives up with the reason.
    EXPECT_EQ(toggle("fifo", false), false);
    EXPECT_TRUE(store->message()->contains(autostart + "/fifo.desktop: ")) << store->message()->toStdString();
}

TEST_F(StartupLinuxTest, AutostartEntriesSwitchThroughTheUsersOwnCopy)
{
    freshHome();
    QFile::remove(autostart + "/tracker.desktop");
    const QByteArray system = desktop("İzleyici", bin.toUtf8() + "/tracker", "Icon=folder\n# not ours\n[X-Deneme]\nHidden=false\n");
    writeFile(systemAutostart + "/tracker.desktop", system);
    scan();
    ASSERT_EQ(item("tracker")->state, StartupState::loaded);
    ASSERT_TRUE(store->canToggle(*item("tracker")));
    EXPECT_TRUE(store->commands(*item("tracker"), false).isEmpty());
    EXPECT_EQ(store->autostartPath(*item("tracker")), autostart + "/tracker.desktop");

    // Off: the user's own copy, Hidden=true in its entry group; the system file untouched.
    EXPECT_EQ(toggle("tracker", false), true);
    QFile copy(autostart + "/tracker.desktop");
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    const QByteArray written = copy.readAll();
    copy.close();
    EXPECT_TRUE(written.startsWith(desktop("İzleyici", bin.toUtf8() + "/tracker", "Icon=folder\nHidden=true\n")))
        << written.toStdString();
    EXPECT_TRUE(written.endsWith("# not ours\n[X-Deneme]\nHidden=false\n")) << "other groups stay as written";
    EXPECT_EQ(validatorComplaints(autostart + "/tracker.desktop"), "");
    QFile original(systemAutostart + "/tracker.desktop");
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    EXPECT_EQ(original.readAll(), system);
    EXPECT_EQ(item("tracker")->state, StartupState::disabled);
    EXPECT_EQ(store->message(), "“İzleyici” devre dışı bırakıldı; oturum açılınca başlamaz. Etkinleştir ile geri alınır.");

    // On: the copy says nothing the system file does not, so it goes.
    EXPECT_EQ(toggle("tracker", true), true);
    EXPECT_FALSE(QFile::exists(autostart + "/tracker.desktop"));
    EXPECT_EQ(item("tracker")->state, StartupState::loaded);

    // The user's own entry is rewritten in place, off and on, and stays valid both ways.
    EXPECT_EQ(toggle("notlar", false), true);
    EXPECT_EQ(item("notlar")->state, StartupState::disabled);
    EXPECT_EQ(validatorComplaints(autostart + "/notlar.desktop"), "");
    EXPECT_EQ(toggle("notlar", true), true);
    EXPECT_EQ(item("notlar")->state, StartupState::loaded);
    QFile own(autostart + "/notlar.desktop");
    ASSERT_TRUE(own.open(QIODevice::ReadOnly));
    EXPECT_EQ(own.readAll(), desktop("Notlar", bin.toUtf8() + "/notlar --arka %U"));
    EXPECT_EQ(validatorComplaints(autostart + "/notlar.desktop"), "");

    // A folder the user cannot write to: the failure names the file and the reason.
    QFile::remove(autostart + "/notlar.desktop");
    writeFile(systemAutostart + "/notlar.desktop", desktop("Notlar", bin.toUtf8() + "/notlar"));
    scan();
    ::chmod(QFile::encodeName(autostart).constData(), 0500);
    if (::access(QFile::encodeName(autostart).constData(), W_OK) != 0) {
        EXPECT_EQ(toggle("notlar", false), false);
        EXPECT_TRUE(store->message()->startsWith("“Notlar” değiştirilemedi — " + autostart + "/notlar.desktop: "))
            << store->message()->toStdString();
    }
    ::chmod(QFile::encodeName(autostart).constData(), 0755);
}

// An entry padded past what we read is still started by the session: it shows as one that starts,
// with the reason it was not read, and switches off like any other.
TEST_F(StartupLinuxTest, PaddedAutostartEntriesShowAsTheyAreAndSwitchOff)
{
    const QByteArray padded =
        desktop("Gizli", bin.toUtf8() + "/gizli") + "# " + QByteArray(300 * 1024, 'x') + "\n";
    writeFile(systemAutostart + "/gizli.desktop", padded);
    writeFile(autostart + "/kendi.desktop", padded);
    scan();
    for (const char *label : {"gizli", "kendi"}) {
        SCOPED_TRACE(label);
        ASSERT_TRUE(item(label));
        EXPECT_EQ(item(label)->state, StartupState::loaded);
        EXPECT_FALSE(item(label)->invalid);
        EXPECT_TRUE(store->canToggle(*item(label)));
        EXPECT_TRUE(StartupRows::detailLine(*item(label))
                        .endsWith(" · dosya okunmadı (dosya 256 KB sınırından büyük), oturum açılınca yine de "
                                  "başlayabilir"))
            << StartupRows::detailLine(*item(label)).toStdString();
    }

    // Off: a copy with its name and Hidden=true; the system file untouched.
    EXPECT_EQ(toggle("gizli", false), true) << store->message()->toStdString();
    EXPECT_EQ(FileSystem::readAll(autostart + "/gizli.desktop"), QByteArray("[Desktop Entry]\nHidden=true\n"));
    EXPECT_EQ(FileSystem::readAll(systemAutostart + "/gizli.desktop"), padded);
    EXPECT_EQ(item("gizli")->state, StartupState::disabled);
    // On again: the copy that only hid it goes.
    EXPECT_EQ(toggle("gizli", true), true);
    EXPECT_FALSE(QFile::exists(autostart + "/gizli.desktop"));
    EXPECT_EQ(item("gizli")->state, StartupState::loaded);

    // The user's own padded file is kept beside, under a name the session does not read, and
    // comes back byte for byte when switched on; off and on again the same way.
    ::chmod(QFile::encodeName(autostart + "/kendi.desktop").constData(), 0640);
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        EXPECT_EQ(toggle("kendi", false), true) << store->message()->toStdString();
        EXPECT_EQ(FileSystem::readAll(autostart + "/kendi.desktop"),
                  QByteArray("[Desktop Entry]\nHidden=true\n"));
        EXPECT_EQ(QDir(autostart).entryList({"kendi.desktop.*"}, QDir::Files),
                  QStringList{"kendi.desktop.kapali"});
        EXPECT_EQ(FileSystem::readAll(autostart + "/kendi.desktop.kapali"), padded);
        EXPECT_EQ(item("kendi")->state, StartupState::disabled);

        EXPECT_EQ(toggle("kendi", true), true) << store->message()->toStdString();
        EXPECT_EQ(FileSystem::readAll(autostart + "/kendi.desktop"), padded);
        EXPECT_EQ(QFileInfo(autostart + "/kendi.desktop").permissions(),
                  QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser |
                      QFile::ReadGroup);
        EXPECT_TRUE(QDir(autostart).entryList({"kendi.desktop.*"}, QDir::Files).isEmpty());
        EXPECT_EQ(item("kendi")->state, StartupState::loaded);
    }

    // The kept file gone meanwhile: switching on cannot give the entry back and says so, rather
    // than removing the copy and calling the entry started.
    EXPECT_EQ(toggle("kendi", false), true);
    QFile::remove(autostart + "/kendi.desktop.kapali");
    EXPECT_EQ(toggle("kendi", true), false);
    EXPECT_TRUE(store->message()->contains("geri getirilemez")) << store->message()->toStdString();
    EXPECT_EQ(FileSystem::readAll(autostart + "/kendi.desktop"),
              QByteArray("[Desktop Entry]\nHidden=true\n"));
    EXPECT_EQ(item("kendi")->state, StartupState::disabled);

    // A kept file already there is never written over.
    writeFile(autostart + "/kendi.desktop", padded);
    writeFile(autostart + "/kendi.desktop.kapali", "önceki\n");
    scan();
    EXPECT_EQ(toggle("kendi", false), false);
    EXPECT_EQ(FileSystem::readAll(autostart + "/kendi.desktop.kapali"), QByteArray("önceki\n"));
    EXPECT_EQ(FileSystem::readAll(autostart + "/kendi.desktop"), padded);
}

TEST_F(StartupLinuxTest, UserUnitsSwitchThroughSystemctl)
{
    freshHome();
    userManagerAnswers();
    writeFile(state + "/active/sync.service", "4242\n");
    scan();
    EXPECT_EQ(item("sync.service")->state, StartupState::running);
    EXPECT_EQ(item("sync.service")->pid, 4242);
    EXPECT_EQ(StartupCommands::describe(store->commands(*item("masked.service"), true)),
              "systemctl --user unmask masked.service\nsystemctl --user enable --now masked.service");

    EXPECT_EQ(toggle("sync.service", false), true);
    EXPECT_TRUE(argv().contains("--user disable --now sync.service"));
    EXPECT_EQ(item("sync.service")->state, StartupState::off);
    EXPECT_EQ(toggle("sync.service", true), true);
    EXPECT_EQ(item("sync.service")->state, StartupState::running);
    EXPECT_EQ(item("sync.service")->pid, 0);

    EXPECT_EQ(toggle("masked.service", true), true);
    EXPECT_TRUE(argv().contains("--user unmask masked.service"));
    EXPECT_FALSE(QFileInfo(userUnits + "/masked.service").isSymLink());

    writeFile(state + "/exit-disable", "1");
    writeFile(state + "/err-disable", "Failed to connect to bus: No medium found\n");
    EXPECT_EQ(toggle("sync.service", false), false);
    EXPECT_EQ(store->message(), "“Eşitleme” değiştirilemedi — /usr/bin/systemctl --user disable: Failed to connect "
                                "to bus: No medium found");
}

// Nothing in an autostart entry names its process: only one of ours that this session started
// with the entry's very command line is it, or whatever runs in the unit systemd made of the entry.
// A look-alike with other arguments, of another session or of another user is not; where the
// session cannot be told, the entry's run state is not known.
TEST_F(StartupLinuxTest, AnEntryRunsOnlyAsThisSessionsOwnCommand)
{
    const QString yes = tool("yes");
    const QString xmessage = tool("xmessage");
    writeFile(autostart + "/truth-entry.desktop", desktop("Doğruluk", yes.toUtf8() + " truth-entry"));
    writeFile(autostart + "/kutu.desktop", desktop("Kutu", xmessage.toUtf8() + " -center \"Merhaba dünya\""));
    SimProcessTable table;
    store = std::make_unique<StartupStore>(apps, sim, table);
    store->setWorkExecutor([this](std::function<void()> fn) { work.append(std::move(fn)); });

    using Session = ProcessTable::Session;
    const QString user = "/user.slice/user-501.slice/";
    const Session audit3{3u, user + "session-3.scope"};
    const Session audit7{7u, user + "session-7.scope"};
    const Session scope3{std::nullopt, user + "session-3.scope"};
    const Session scope5{std::nullopt, user + "session-5.scope"};
    const Session untold{std::nullopt, "/"};
    const Session entryUnit{std::nullopt,
                            user + "user@501.service/app.slice/app-truth\\x2dentry@autostart.service"};
    const Session otherUnit{std::nullopt,
                            user + "user@501.service/app.slice/app-kutu\\x2dyedek@autostart.service"};
    const auto proc = [](qint32 pid, const QString &exe, const QStringList &argv, const Session &session,
                         quint32 uid = 501) {
        SimProcessTable::Proc p;
        p.pid = pid;
        p.uid = uid;
        p.name = QFileInfo(exe).fileName();
        p.path = exe;
        p.args = argv;
        p.session = session;
        return p;
    };
    const QStringList truthArgs{yes, "truth-entry"};
    const QStringList boxArgs{xmessage, "-center", "Merhaba dünya"};
    const struct
    {
        const char *what;
        Session own;
        QList<SimProcessTable::Proc> procs;
        QString truthState, boxState;
        qint32 truthPid, boxPid;
    } cases[] = {
        {"look-alikes only",
         audit3,
         {proc(10, yes, {yes, "other"}, audit3), proc(11, yes, truthArgs, audit7),
          proc(12, xmessage, boxArgs, audit7), proc(13, yes, truthArgs, audit3, 0),
          proc(14, xmessage, {xmessage, "-center", "Merhaba"}, audit3)},
         "Yüklü",
         "Yüklü",
         0,
         0},
        {"this session's own",
         audit3,
         {proc(11, yes, truthArgs, audit7), proc(20, yes, truthArgs, audit3),
          // Renamed its first word: the executable still tells.
          proc(21, xmessage, {"xmessage", "-center", "Merhaba dünya"}, audit3)},
         "Çalışıyor",
         "Çalışıyor",
         20,
         21},
        {"by the login's scope",
         scope3,
         {proc(30, yes, truthArgs, scope5),
          proc(31, "/usr/bin/python3", {"/usr/bin/python3", xmessage, "-center", "Merhaba dünya"}, scope3)},
         "Yüklü",
         "Çalışıyor",
         0,
         31},
        {"systemd's unit of the entry; the session untold",
         untold,
         {proc(40, yes, {yes, "--fork"}, entryUnit), proc(41, xmessage, boxArgs, otherUnit)},
         "Çalışıyor",
         "Bilinmiyor",
         40,
         0},
        {"nothing like it runs; the session untold",
         untold,
         {proc(50, yes, {yes, "other"}, untold)},
         "Yüklü",
         "Yüklü",
         0,
         0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        table.clear();
        table.add(proc(table.currentPid(), "/usr/bin/tessaran", {"tessaran"}, c.own));
        for (const SimProcessTable::Proc &p : c.procs)
            table.add(p);
        scan();
        ASSERT_TRUE(item("truth-entry") && item("kutu"));
        EXPECT_EQ(StartupRows::stateCellText(*item("truth-entry")), c.truthState);
        EXPECT_EQ(item("truth-entry")->pid, c.truthPid);
        EXPECT_EQ(StartupRows::stateCellText(*item("kutu")), c.boxState);
        EXPECT_EQ(item("kutu")->pid, c.boxPid);
        if (c.boxState == "Bilinmiyor") {
            EXPECT_TRUE(
                StartupRows::detailLine(*item("kutu"))
                    .endsWith(" · benzer bir süreç çalışıyor, ama bu oturumun mu başlattığı anlaşılamıyor"))
                << qPrintable(StartupRows::detailLine(*item("kutu")));
        }
    }
    EXPECT_EQ(StartupAutostartSession::autostartUnit("org.gnome.Evolution-alarm-notify"),
              "app-org.gnome.Evolution\\x2dalarm\\x2dnotify@autostart.service");
    EXPECT_EQ(StartupAutostartSession::autostartUnit(".gizli ad"), "app-\\x2egizli\\x20ad@autostart.service");
    store.reset();
}

// A template's instance is named as systemd names it, its specifiers filled in from the instance;
// a socket or timer that shares its service's description says which of the two it is.
TEST_F(StartupLinuxTest, UnitRowsAreNamedAsTheManagerNamesThem)
{
    const QString system = scratch() + "/root/etc/systemd/system/";
    writeFile(system + "getty@.service",
              "[Unit]\nDescription=Getty on %I\n[Service]\nExecStart=/sbin/agetty -o "
              "'-p -- \\\\u' --noclear - $TERM\n[Install]\nWantedBy=getty.target\n");
    link("../getty@.service", system + "getty.target.wants/getty@tty1.service");
    writeFile(system + "systemd-fsck@.service", "[Unit]\nDescription=File System Check on %f (%i; %N; %p; "
                                                "%j; 100%%; %Z)\n[Service]\nExecStart=/bin/true\n");
    link("../systemd-fsck@.service",
         system + "local-fs.target.wants/systemd-fsck@dev-disk-by\\x2duuid-12ab.service");
    writeFile(system + "cups.service",
              "[Unit]\nDescription=CUPS Scheduler\n[Service]\nExecStart=/usr/sbin/cupsd -l\n"
              "[Install]\nWantedBy=multi-user.target\n");
    writeFile(system + "cups.socket",
              "[Unit]\nDescription=CUPS Scheduler\n[Socket]\nListenStream=/run/cups/cups.sock\n"
              "[Install]\nWantedBy=sockets.target\n");
    writeFile(system + "logrotate.timer",
              "[Unit]\nDescription=Daily rotation of log files\n[Timer]\nOnCalendar=daily\n");
    link("../cups.service", system + "multi-user.target.wants/cups.service");
    link("../cups.socket", system + "sockets.target.wants/cups.socket");
    link("../logrotate.timer", system + "timers.target.wants/logrotate.timer");
    scan();
    const struct
    {
        const char *label;
        const char *name;
    } cases[] = {
        {"getty@tty1.service", "Getty on tty1"},
        {"systemd-fsck@dev-disk-by\\x2duuid-12ab.service",
         "File System Check on /dev/disk/by-uuid/12ab (dev-disk-by\\x2duuid-12ab; "
         "systemd-fsck@dev-disk-by\\x2duuid-12ab; "
         "systemd-fsck; fsck; 100%; %Z)"},
        {"cups.service", "CUPS Scheduler"},
        {"cups.socket", "CUPS Scheduler (soket)"},
        {"logrotate.timer", "Daily rotation of log files (zamanlayıcı)"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        const std::optional<StartupItem> found = item(c.label);
        ASSERT_TRUE(found);
        EXPECT_EQ(store->displayName(*found), QString::fromUtf8(c.name));
    }

    // Nothing here signs a unit's or a session entry's program: no "unsigned" stands for them.
    freshHome();
    scan();
    for (const char *label : {"sync.service", "notlar"}) {
        ASSERT_TRUE(item(label)) << label;
        EXPECT_FALSE(store->developers().contains(item(label)->id()))
            << qPrintable(store->developers().value(item(label)->id()));
    }
}

// A unit's state is its manager's: a process running the same program (anyone's `sleep`) is not
// the unit, and without a manager nothing tells whether an enabled unit runs.
TEST_F(StartupLinuxTest, UnitStatesComeFromTheManagerAlone)
{
    freshHome();
    StartupItem enabled;
    enabled.label = "sync.service";
    enabled.kind = StartupKind::agent;
    enabled.plistPath = userUnits + "/sync.service";
    enabled.source = &StartupSources::named("unit");
    enabled.program = bin + "/sync";
    enabled.state = StartupState::loaded;
    StartupItem off = enabled;
    off.label = "off.service";
    off.plistPath = userUnits + "/off.service";
    off.state = StartupState::off;
    StartupItem broken = enabled;
    broken.label = "broken.service";
    broken.plistPath = userUnits + "/broken.service";
    StartupItem entry = enabled;
    entry.label = "notlar";
    entry.plistPath = autostart + "/notlar.desktop";
    entry.source = &StartupSources::named("autostart");
    entry.kind = StartupKind::loginItem;
    StartupItem hidden = entry;
    hidden.state = StartupState::disabled;
    const auto anyProcess = [](const StartupItem &) { return std::optional<qint32>(77); };
    const StartupUnitSource::ActiveUnits manager = QHash<QString, StartupUnitSource::UnitStatus>{
        {"sync.service", {"loaded", true, 5}},
        {"off.service", {"loaded", false, 0}},
        {"broken.service", {"bad-setting", false, 0}}};
    const struct
    {
        StartupUnitSource::ActiveUnits units;
        QList<std::pair<StartupState, qint32>> expected; // enabled, off, broken, entry, hidden
    } cases[] = {
        {std::nullopt,
         {{StartupState::unknown, 0}, {StartupState::off, 0}, {StartupState::unknown, 0}, {StartupState::running, 77},
          {StartupState::disabled, 0}}},
        {manager,
         {{StartupState::running, 5}, {StartupState::off, 0}, {StartupState::notLoaded, 0}, {StartupState::running, 77},
          {StartupState::disabled, 0}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.units ? "manager" : "no manager");
        QList<StartupItem> items{enabled, off, broken, entry, hidden};
        // Each source hears of the items it listed, neither switched off nor running.
        StartupUnitSource::markRunning({&items[0], &items[1], &items[2]}, c.units, std::nullopt);
        StartupAutostartSource::markRunning({&items[3]}, anyProcess);
        for (qsizetype i = 0; i < items.size(); ++i) {
            EXPECT_EQ(StartupStates::rawValue(items[i].state), StartupStates::rawValue(c.expected[i].first))
                << qPrintable(items[i].label);
            EXPECT_EQ(items[i].pid, c.expected[i].second) << qPrintable(items[i].label);
        }
    }

    // Through the scan: no socket, so the stand-in is never asked and the enabled unit is unknown.
    scan();
    EXPECT_TRUE(argv().isEmpty());
    EXPECT_EQ(StartupRows::stateCellText(*item("sync.service")), "Bilinmiyor");
    EXPECT_TRUE(
        StartupRows::detailLine(*item("sync.service"))
            .endsWith(" · kullanıcının systemd yöneticisi çalışmıyor; çalışıp çalışmadığı bilinmiyor"))
        << qPrintable(StartupRows::detailLine(*item("sync.service")));
    // With a manager, what it could not load reads so, never "Yüklü".
    userManagerAnswers();
    writeFile(state + "/load/sync.service", "bad-setting\n");
    scan();
    EXPECT_EQ(StartupRows::stateCellText(*item("sync.service")), "Yüklenemedi");
    EXPECT_TRUE(argv().value(0).startsWith("--user show --property=Id,LoadState,ActiveState,MainPID -- "));
}

// A unit enabled by a link whose file is gone has no file to name it by: it is still a unit, asked
// of its manager and spoken of as one, never a property list that launchd loaded.
TEST_F(StartupLinuxTest, AnEnabledUnitWithoutItsFileIsStillAUnit)
{
    link(userUnits + "/gone.service", userUnits + "/default.target.wants/gone.service");
    scan();
    std::optional<StartupItem> gone = item("gone.service");
    ASSERT_TRUE(gone);
    EXPECT_FALSE(gone->plistPath);
    EXPECT_EQ(StartupRows::stateCellText(*gone), "Bilinmiyor");
    EXPECT_EQ(StartupRows::detailParts(*gone).last(), "birim dosyası okunamadı");
    EXPECT_EQ(StartupRows::scopeTitle(*gone), "Kullanıcının systemd birimi (~/.config/systemd/user)");

    userManagerAnswers();
    writeFile(state + "/load/gone.service", "not-found\n");
    scan();
    gone = item("gone.service");
    ASSERT_TRUE(gone);
    EXPECT_EQ(StartupRows::stateCellText(*gone), "Yüklenemedi");
    EXPECT_TRUE(argv().value(0).endsWith(" gone.service")) << argv().value(0).toStdString();
}

// Without a user manager only the link changes (systemctl's --now would fail there after changing
// it), and the page says when that takes effect; the real systemctl judges the link.
TEST_F(StartupLinuxTest, WithoutAManagerSwitchingChangesTheLinkOnly)
{
    freshHome();
    scan();
    EXPECT_EQ(toggle("sync.service", false), true);
    EXPECT_EQ(argv(), QStringList{"--user disable sync.service"});
    EXPECT_TRUE(store->message()->contains("bir sonraki oturum açılışında geçerli olur")) << qPrintable(*store->message());
    EXPECT_EQ(toggle("masked.service", true), true);
    EXPECT_EQ(argv().mid(1), (QStringList{"--user unmask masked.service", "--user enable masked.service"}));

    const QString systemctl = "/usr/bin/systemctl";
    if (!QFileInfo(systemctl).isExecutable())
        GTEST_SKIP() << "systemctl is needed for the real judge";
    ToolPaths::set("systemctl", systemctl);
    const auto isEnabled = [&] {
        QProcess judge;
        QProcessEnvironment env;
        env.insert("HOME", home());
        env.insert("PATH", "/usr/bin:/bin");
        env.insert("SYSTEMCTL_INSTALL_CLIENT_SIDE", "1");
        judge.setProcessEnvironment(env);
        judge.start(systemctl, {"--user", "is-enabled", "sync.service"});
        judge.waitForFinished(30000);
        return QString::fromUtf8(judge.readAllStandardOutput()).trimmed();
    };
    EXPECT_EQ(isEnabled(), "disabled");
    EXPECT_EQ(toggle("sync.service", true), true) << qPrintable(store->message().value_or(""));
    EXPECT_EQ(isEnabled(), "enabled");
    EXPECT_EQ(toggle("sync.service", false), true) << qPrintable(store->message().value_or(""));
    EXPECT_EQ(isEnabled(), "disabled");
    EXPECT_FALSE(QFileInfo::exists(userUnits + "/default.target.wants/sync.service"));
}
