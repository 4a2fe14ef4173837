#include "doctor/DoctorStore.h"

#include "../support/ScopedLaunchArgs.h"
#include "TempHome.h"
#include "TestWait.h"
#include "platform/Dispatch.h"
#include "platform/LoginShell.h"
#include "platform/SystemInfo.h"
#include "platform/ToolPaths.h"
#include "shared/ShellWord.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QThreadPool>
#include <csignal>
#include <cstdlib>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// A listening Unix-domain socket at a path, closed with the object.
class Listener
{
public:
    explicit Listener(const QString &path)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        m_fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray bytes = QFile::encodeName(path);
        EXPECT_LT(size_t(bytes.size()), sizeof address.sun_path);
        std::copy(bytes.begin(), bytes.end(), address.sun_path);
        EXPECT_EQ(::bind(m_fd, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
        EXPECT_EQ(::listen(m_fd, 4), 0);
    }
    ~Listener() { ::close(m_fd); }

private:
    int m_fd = -1;
};

class DoctorStoreTest : public TempHomeTest
{
protected:
    void TearDown() override
    {
        QThreadPool::globalInstance()->setMaxThreadCount(QThread::idealThreadCount());
        TempHomeTest::TearDown();
    }

    bool pumpUntil(const std::function<bool()> &done, int ms = 30000)
    {
        return TestWait::until(done, ms);
    }

    QString tool(const QString &name, const QByteArray &body)
    {
        return writeScript(scratch() + "/t/" + name, body);
    }

    static const DoctorCheck &check(const DoctorStore &store, const QString &id)
    {
        for (const DoctorCheck &c : store.checks())
            if (c.id == id)
                return c;
        static const DoctorCheck none;
        return none;
    }

    // Every tool of a run pointed at a place where nothing is.
    void noTools()
    {
        for (const char *name : {"xcode-select", "xcrun", "xcodebuild", "launchctl", "brew", "brew-local",
                                 "ssh-add", "git", "zsh"})
            ToolPaths::set(name, scratch() + "/none/" + name);
        SystemInfo::setAccountShell(scratch() + "/none/zsh");
    }

    // A login shell named bash: banners, records and the SDK probe's lines; "exit" sleeps a little.
    void fakeShell(const QByteArray &records)
    {
        SystemInfo::setAccountShell(tool("bash", "[ \"$4\" = exit ] && { sleep 0.2; exit 0; }\n"
                                                 "echo 'Son giriş: bugün'\nprintf 'yarım satır'\n" +
                                                     records));
    }
};

TEST_F(DoctorStoreTest, RunGenerationsAndStaleness)
{
    Dispatch::ManualScheduler clock;
    Dispatch::setMain(&clock);
    DoctorStore store;
    QList<int> started;
    store.setWork([&](DoctorStore &, int generation) { started << generation; });

    store.refreshIfStale();
    EXPECT_EQ(started, QList<int>{1});
    EXPECT_TRUE(store.running());
    // No developer-tools switch in this world: the checks with no subject here are not listed.
    EXPECT_EQ(DoctorSummary::text(store.checks()), "12 kontrol: 0 iyi (12 bakılıyor)");
    store.refreshIfStale();
    store.run();
    EXPECT_EQ(started, QList<int>{1}) << "a run is never queued or restarted";

    const auto setOk = [](DoctorCheck &c) {
        EXPECT_TRUE(c.details.isEmpty());
        c.status = DoctorStatus::ok;
        c.summary = "ok";
    };
    store.apply("git", 0, setOk);
    store.apply("nope", 1, setOk);
    clock.runPending();
    EXPECT_EQ(store.checks(), DoctorCatalog::pendingChecks(false));
    store.apply("git", 1, setOk);
    clock.runPending();
    EXPECT_EQ(check(store, "git").summary, "ok");

    store.finish(0);
    EXPECT_TRUE(store.running());
    store.finish(1);
    EXPECT_FALSE(store.running());
    ASSERT_TRUE(store.lastRun());

    clock.advance(59);
    store.refreshIfStale();
    EXPECT_EQ(started, QList<int>{1});
    clock.advance(1);
    store.refreshIfStale();
    EXPECT_EQ(started, (QList<int>{1, 2}));
    EXPECT_EQ(check(store, "git").status, DoctorStatus::pending);
    store.apply("git", 1, setOk); // the first run's late result
    clock.runPending();
    EXPECT_EQ(check(store, "git").status, DoctorStatus::pending);
}

// The print ends with the run: no wait after the last check.
TEST_F(DoctorStoreTest, PrintEndsWhenTheRunEnds)
{
    const auto runToTheEnd = [] {
        Dispatch::ManualScheduler clock;
        Dispatch::setMain(&clock);
        const ScopedLaunchArgs launch({"Tessaran", "--doctor-print"});
        DoctorStore store;
        store.setWork([](DoctorStore &, int) {});
        store.run();
        store.apply("git", 1, [](DoctorCheck &c) { c.status = DoctorStatus::ok; });
        clock.runPending();
        store.finish(1);
        std::_Exit(3); // the print did not end the process by itself
    };
    EXPECT_EXIT(runToTheEnd(), testing::ExitedWithCode(0), "");
}

TEST_F(DoctorStoreTest, DeepBrewCheck)
{
    DoctorStore store;
    store.setWork([](DoctorStore &, int) {});
    noTools();
    store.runDeep();
    EXPECT_FALSE(store.deepRunning());
    EXPECT_EQ(store.message(), std::nullopt);

    // A "brew" row that reads "Kurulu · güncel" gains the doctor's warnings, keeps its facts.
    QByteArray warnings;
    for (int i = 1; i <= 8; ++i)
        warnings += "echo 'Warning: w" + QByteArray::number(i) + "' >&2\n";
    ToolPaths::set("brew-local", tool("brew", "[ -f \"$0.hold\" ] && sleep 3\n" + warnings + "echo done\n"));
    store.run();
    store.apply("brew", store.generation(), [](DoctorCheck &c) {
        DoctorEvaluate::brew(c, "/opt/homebrew/bin/brew", true, "/opt/homebrew", 0, true, std::nullopt);
    });
    store.finish(store.generation());
    ASSERT_TRUE(pumpUntil([&] { return check(store, "brew").summary == "Kurulu · güncel"; }));
    store.runDeep();
    EXPECT_TRUE(store.deepRunning());
    ASSERT_TRUE(pumpUntil([&] { return !store.deepRunning(); }));
    const DoctorCheck &brew = check(store, "brew");
    EXPECT_EQ(brew.status, DoctorStatus::warning);
    EXPECT_EQ(brew.summary, "brew doctor: 8 uyarı");
    EXPECT_EQ(brew.details.mid(0, 3),
              QStringList({"Konum: /opt/homebrew", "Bütün paketler güncel", "brew doctor: w1"}));
    EXPECT_EQ(brew.details.size(), 8);
    EXPECT_TRUE(brew.fixes.isEmpty());
    EXPECT_EQ(store.message(), "brew doctor: 8 uyarı (Homebrew satırında).");
    EXPECT_EQ(store.brewWarnings()->size(), 8);

    // A new run started meanwhile: the old result only clears the flag.
    store.setMessage(std::nullopt);
    writeFile(ToolPaths::path("brew-local") + ".hold", "");
    store.runDeep();
    store.finish(store.generation());
    store.run();
    ASSERT_TRUE(pumpUntil([&] { return !store.deepRunning(); }));
    EXPECT_EQ(check(store, "brew").status, DoctorStatus::pending);
    EXPECT_EQ(store.message(), std::nullopt);
    EXPECT_EQ(store.brewWarnings(), std::nullopt);

    DoctorTiming quick;
    quick.brewDoctor = 0.3;
    store.setTiming(quick);
    store.runDeep();
    ASSERT_TRUE(pumpUntil([&] { return !store.deepRunning(); }));
    EXPECT_EQ(store.message(), "brew doctor 90 sn içinde bitmedi.");
}

TEST_F(DoctorStoreTest, SharedRoutines)
{
    const QByteArray agent = qgetenv("SSH_AUTH_SOCK");
    qunsetenv("SSH_AUTH_SOCK");
    // The same shell environment as the other modules' (the account's own SHELL), and the agent.
    SystemInfo::setAccountShell("/usr/bin/fish");
    CommandRunner::Environment env = DoctorStore::probeEnvironment("/bin/zsh");
    EXPECT_EQ(env, LoginShell::environment("/bin/zsh", home(), false));
    EXPECT_EQ(env.value("SHELL"), "/usr/bin/fish");
    EXPECT_EQ(env.value("HOME"), home());
    EXPECT_EQ(env.value("PATH"), "/usr/bin:/bin:/usr/sbin:/sbin");
    qputenv("SSH_AUTH_SOCK", "/tmp/agent.sock");
    EXPECT_EQ(DoctorStore::probeEnvironment("/bin/zsh").value("SSH_AUTH_SOCK"), "/tmp/agent.sock");
    if (agent.isNull())
        qunsetenv("SSH_AUTH_SOCK");
    else
        qputenv("SSH_AUTH_SOCK", agent);

    // Keys: ".pub" files in name order; a pipe, a large file, a folder and other files skipped.
    writeFile(home() + "/.ssh/id_rsa.pub", "ssh-rsa AAAA me\n");
    writeFile(home() + "/.ssh/id_ed25519.pub", "ssh-ed25519 AAAA me\n");
    writeFile(home() + "/.ssh/config", "Host *\n");
    writeFile(home() + "/.ssh/id_ed25519", "-----BEGIN OPENSSH PRIVATE KEY-----\n");
    writeFile(home() + "/.ssh/big.pub", "ssh-rsa " + QByteArray(70000, 'A'));
    writeFile(home() + "/.ssh/notes.pub", "hello\n");
    QDir().mkpath(home() + "/.ssh/dir.pub");
    ASSERT_EQ(::mkfifo(QFile::encodeName(home() + "/.ssh/x.pub").constData(), 0600), 0);
    EXPECT_EQ(DoctorStore::sshKeys(home()),
              (QList<DoctorSshKey>{{"id_ed25519", "Ed25519"}, {"id_rsa", "RSA"}}));
    EXPECT_TRUE(DoctorStore::sshKeys(home() + "/nowhere").isEmpty());

    EXPECT_EQ(DoctorStore::shellFrameworks({}, home()), QStringList());
    writeFile(home() + "/.p10k.zsh", "");
    QDir().mkpath(home() + "/.zinit");
    DoctorProbe::Result omz;
    omz.ohMyZsh = "/x";
    EXPECT_EQ(DoctorStore::shellFrameworks(omz, home()),
              QStringList({"oh-my-zsh", "Powerlevel10k", "zinit"}));

    // Sockets: a listener answers; a path of 104 bytes or more never counts; a plain file does not.
    const QString shortPath = scratch() + "/s.sock";
    Listener near(shortPath);
    EXPECT_TRUE(DoctorStore::socketAccepts(shortPath));
    QString longPath = scratch() + "/";
    longPath += QString(104 - QFile::encodeName(longPath).size() - 5, u'l') + ".sock";
    ASSERT_EQ(QFile::encodeName(longPath).size(), 104);
    Listener far(longPath);
    EXPECT_FALSE(DoctorStore::socketAccepts(longPath));
    EXPECT_FALSE(DoctorStore::socketAccepts(writeFile(scratch() + "/plain", "")));
    EXPECT_FALSE(DoctorStore::socketAccepts(scratch() + "/missing.sock"));
}

TEST_F(DoctorStoreTest, FullRunOnFakeTools)
{
    SystemInfo::setAppleSilicon(true);
    SystemInfo::setVolume(SystemInfo::Volume{37500000000, 494000000000, false});
    const QString t = scratch() + "/t";
    // The records start on a line of their own, as the real script's do after a banner.
    fakeShell("printf '\\n@@dr shell /bin/zsh\\n'\n"
              "echo '@@dr path /usr/bin:/bin:/usr/bin:/nonexistent'\n"
              "echo '@@dr ulimit 256'\necho '@@dr omz'\n"
              "echo '@@dr tool git " +
              t.toUtf8() +
              "/git'\necho '@@dr tool brew /opt/homebrew/bin/brew'\n"
              "echo '@@dr tool gpg'\n"
              "echo '@@cmd node /n/node'\necho '@@ver node v20.11.0'\n"
              "echo '@@cmd python3 /usr/bin/python3'\necho '@@ver python3 Python 3.9.6'\n");
    const QString developer = scratch() + "/Xcode.app/Contents/Developer";
    QDir().mkpath(developer);
    ToolPaths::set("xcode-select", tool("xcode-select", "echo '" + developer.toUtf8() + "'\n"));
    ToolPaths::set("xcrun", tool("xcrun", "echo 'xcrun version 70.'\n"));
    ToolPaths::set("xcodebuild", tool("xcodebuild", "exit 69\n"));
    ToolPaths::set("launchctl", tool("launchctl", "printf '\\tmaxfiles\\t256\\tunlimited\\n'\n"));
    ToolPaths::set("brew", tool("brew", "case \"$1\" in --prefix) echo /opt/homebrew;;\n"
                                        "outdated) seq 1 30 | sed 's/^/pkg/';;\n"
                                        "doctor) echo 'Warning: a' >&2; echo 'Warning: b';;\nesac\n"));
    ToolPaths::set("brew-local", scratch() + "/none");
    const QString gitConfig = scratch() + "/gitconfig";
    writeFile(gitConfig, "user.name=Ada\n");
    ToolPaths::set("git", tool("git", "case \"$*\" in\n"
                                      "--version) echo 'git version 2.39.3 (Apple Git-146)';;\n"
                                      "*user.name) grep -q name '" +
                                          gitConfig.toUtf8() +
                                          "' && echo Ada || exit 1;;\n"
                                          "*user.email) echo ada@ornek.com;;\n"
                                          "*credential.helper) echo osxkeychain;;\n"
                                          "*commit.gpgsign) echo true;;\n"
                                          "*) exit 1;;\nesac\n"));
    const QString agentStatus = scratch() + "/agent";
    writeFile(agentStatus, "0");
    ToolPaths::set("ssh-add", tool("ssh-add", "s=$(cat '" + agentStatus.toUtf8() +
                                                  "'); [ \"$s\" = 0 ] && printf 'k1\\nk2\\n'; exit $s\n"));
    writeFile(home() + "/.ssh/id_rsa.pub", "ssh-rsa AAAA\n");
    writeFile(home() + "/.ssh/id_ed25519.pub", "ssh-ed25519 AAAA\n");
    writeFile(home() + "/.ssh/id_dsa.pub", "ssh-dss AAAA\n");
    writeFile(home() + "/.ssh/config", "Host *\n");
    writeFile(home() + "/.p10k.zsh", "");
    QDir().mkpath(root() + "/Applications/OrbStack.app");
    // Colima from Homebrew's own prefix, not on the shell's PATH.
    writeFile(root() + "/opt/homebrew/bin/colima", "#!/bin/sh\n");
    QFile::setPermissions(root() + "/opt/homebrew/bin/colima", QFile::ReadOwner | QFile::ExeOwner);
    writeFile(root() + "/Library/Apple/usr/libexec/oah/libRosettaRuntime", "");
    Listener docker(home() + "/.docker/run/docker.sock");
    Listener system(root() + "/var/run/docker.sock");

    DoctorStore store;
    store.run();
    ASSERT_TRUE(pumpUntil([&] { return !store.running(); }));
    const std::pair<DoctorStatus, QString> expected[] = {
        {DoctorStatus::ok, "Xcode · xcrun 70"},
        {DoctorStatus::warning, "Kabul edilmemiş ya da denetlenemedi"},
        {DoctorStatus::warning, "30 eski paket"},
        {DoctorStatus::ok, "Kurulu"},
        {DoctorStatus::ok, "bash · Powerlevel10k · 0,\\d sn açılış"},
        {DoctorStatus::warning, "1 yinelenen · 1 olmayan klasör"},
        {DoctorStatus::ok, "2\\.39\\.3 · Ada"},
        {DoctorStatus::warning, "3 anahtar \\(DSA, Ed25519, RSA\\) · ajanda 2 · DSA desteklenmiyor"},
        {DoctorStatus::problem, "commit\\.gpgsign açık ama gpg yok"},
        {DoctorStatus::ok, "Docker Desktop çalışıyor"},
        {DoctorStatus::warning, "Node 20\\.11\\.0 · Python 3\\.9\\.6 \\(macOS'un\\)"},
        {DoctorStatus::warning, "Terminal'de 256 \\(düşük\\)"},
        {DoctorStatus::warning, "37,5 GB boş / 494 GB"},
        {DoctorStatus::info, "Duyarsız \\(APFS varsayılanı\\)"},
        {DoctorStatus::info, "Okunamadı"},
    };
    ASSERT_EQ(store.checks().size(), 15);
    for (int i = 0; i < 15; ++i) {
        const DoctorCheck &c = store.checks().at(i);
        EXPECT_EQ(c.status, expected[i].first) << qPrintable(c.id);
        EXPECT_TRUE(QRegularExpression("^" + expected[i].second + "$").match(c.summary).hasMatch())
            << qPrintable(c.id + ": " + c.summary);
    }
    EXPECT_TRUE(check(store, "shell").details.contains("$SHELL: /bin/zsh"));
    EXPECT_EQ(check(store, "containers").details,
              QStringList({"Kurulu: OrbStack", "Kurulu: Colima", "Çalışıyor: Docker Desktop"}));
    EXPECT_EQ(check(store, "fd").details.mid(0, 2),
              QStringList({"Terminal (ulimit -n): 256", "launchctl maxfiles: 256 / sınırsız"}));
    EXPECT_EQ(check(store, "ssh").details,
              QStringList({"id_dsa: DSA", "id_ed25519: Ed25519", "id_rsa: RSA"}));
    ASSERT_TRUE(store.lastRun());
    // A Mac has no os-release: the report names the system's own version.
    store.setOsReleasePath(scratch() + "/no-os-release");
    const QString report = store.markdown();
    EXPECT_TRUE(report.contains("\nmacOS 15.0.0 · Apple Silicon · "));
    EXPECT_TRUE(report.contains("**15 kontrol: 5 iyi, 7 uyarı, 1 sorun, 2 bilgi**"));

    // git without user.name; the agent without keys, then without an answer.
    writeFile(gitConfig, "");
    const std::pair<QByteArray, QString> agents[] = {
        {"1", "3 anahtar (DSA, Ed25519, RSA) · ajanda yüklü değil · DSA desteklenmiyor"},
        {"2", "3 anahtar (DSA, Ed25519, RSA) · ssh-agent'a ulaşılamadı · DSA desteklenmiyor"}};
    for (const auto &[status, summary] : agents) {
        writeFile(agentStatus, status);
        store.run();
        ASSERT_TRUE(pumpUntil([&] { return !store.running(); }));
        EXPECT_EQ(check(store, "ssh").summary, summary);
        EXPECT_EQ(check(store, "git").summary, "user.name yok");
    }
    EXPECT_EQ(check(store, "ssh").fixes, QStringList());
    writeFile(agentStatus, "1");
    QFile::remove(home() + "/.ssh/id_dsa.pub");
    // A fix is offered only with its program on PATH: this machine's ssh-add is the fixture's.
    writeScript(programs() + "/ssh-add", "exit 0\n");
    store.run();
    ASSERT_TRUE(pumpUntil([&] { return !store.running(); }));
    EXPECT_EQ(check(store, "ssh").fixes, QStringList({"ssh-add --apple-use-keychain ~/.ssh/id_ed25519"}));
}

TEST_F(DoctorStoreTest, MissingToolsAndTheSystemGit)
{
    noTools();
    // A Mac without developer tools: the switch is there but names no folder.
    ToolPaths::set("xcode-select", tool("xcode-select", "exit 2\n"));
    SystemInfo::setVolume(SystemInfo::Volume{});
    DoctorStore store;
    store.run();
    ASSERT_TRUE(pumpUntil([&] { return !store.running(); }));
    const std::pair<QString, QString> expected[] = {
        {"xcode", "Kurulu değil"},
        {"license", "Xcode yok"},
        {"brew", "Kurulu değil"},
        {"path", "Okunamadı"},
        {"git", "Kurulu değil"},
        {"gpg", "Kurulu değil (gerekli değil)"},
        {"ssh", "Anahtar yok"},
        {"containers", "Kurulu değil"},
        {"languages", "Node, Python, Java bulunamadı"},
        {"fd", "Okunamadı"},
        {"disk", "Okunamadı"},
        {"case", "Okunamadı"},
    };
    for (const auto &[id, summary] : expected)
        EXPECT_EQ(check(store, id).summary, summary) << qPrintable(id);
    // Only the system's git, without the developer tools: nothing runs it.
    const QString ran = scratch() + "/git-ran";
    ToolPaths::set("git", tool("git", "touch '" + ran.toUtf8() + "'\necho 'git version 2'\n"));
    fakeShell("echo '@@dr tool git " + ToolPaths::path("git").toUtf8() + "'\n");
    store.run();
    ASSERT_TRUE(pumpUntil([&] { return !store.running(); }));
    EXPECT_EQ(check(store, "git").summary, "Kurulu değil");
    EXPECT_FALSE(QFile::exists(ran));
}

TEST_F(DoctorStoreTest, SlowShellCountsAsTenSeconds)
{
    noTools();
    fakeShell("echo '@@dr path /usr/bin'\nsleep 5\n");
    SystemInfo::setAccountShell(
        tool("zsh", "[ \"$4\" = exit ] && sleep 5\necho '@@dr ulimit 4096'\nsleep 5\n"));
    DoctorStore store;
    DoctorTiming quick;
    quick.shell = 2; // the first line must arrive before it, also on a loaded machine
    store.setTiming(quick);
    store.run();
    ASSERT_TRUE(pumpUntil([&] { return !store.running(); }));
    EXPECT_EQ(check(store, "shell").summary, "açılış 10 sn");
    // What a timed-out probe printed before the time-out still counts.
    EXPECT_EQ(check(store, "fd").summary, "Terminal'de 4096");
}

TEST_F(DoctorStoreTest, TheProgramsEndEndsAProbeRunInFlight)
{
    // Probe threads still at work while the program's statics went corrupted its heap at exit;
    // the end now ends their commands and waits for them.
    noTools();
    const QString pidFile = scratch() + "/shell.pid";
    SystemInfo::setAccountShell(tool("zsh", "echo $$ > '" + pidFile.toUtf8() + ".part'; mv '" + pidFile.toUtf8() +
                                                ".part' '" + pidFile.toUtf8() + "'\nexec sleep 600\n"));
    DoctorStore store;
    store.run();
    ASSERT_TRUE(pumpUntil([&] { return QFile::exists(pidFile); }));
    QFile file(pidFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const pid_t shell = file.readAll().trimmed().toInt();
    ASSERT_GT(shell, 0);
    QElapsedTimer t;
    t.start();
    EXPECT_TRUE(DoctorStore::endProbes(5.0));
    EXPECT_LT(t.elapsed(), 5000);
    EXPECT_NE(::kill(shell, 0), 0) << "the login shell outlived the end";
    EXPECT_TRUE(DoctorStore::endProbes(0)) << "nothing left to wait for";
}

TEST_F(DoctorStoreTest, ItemsRunTogetherOnASmallPool)
{
    QThreadPool::globalInstance()->setMaxThreadCount(2);
    noTools();
    const QString gate = scratch() + "/gate";
    QDir().mkpath(gate);
    // Each waits until all four have started (the shell starts twice), for five seconds at most.
    const auto waiting = [&](const char *name, const QByteArray &then) {
        return tool(name, "touch '" + gate.toUtf8() + "/" + name +
                              "'\n"
                              "i=0; while [ $(ls '" +
                              gate.toUtf8() +
                              "' | wc -l) -lt 4 ] && [ $i -lt 50 ]; do "
                              "sleep 0.1; i=$((i+1)); done\n"
                              "[ $i -lt 50 ] || exit 9\n" +
                              then);
    };
    ToolPaths::set("brew", waiting("brew", "[ \"$1\" = --prefix ] && echo /opt/homebrew; exit 0\n"));
    ToolPaths::set("launchctl", waiting("launchctl", "echo 'maxfiles 256 1024'\n"));
    ToolPaths::set("ssh-add", waiting("ssh-add", "exit 1\n"));
    SystemInfo::setAccountShell(waiting("zsh", "echo '@@dr ulimit 2048'\n"));
    DoctorStore store;
    store.run();
    ASSERT_TRUE(pumpUntil([&] { return !store.running(); }));
    EXPECT_EQ(check(store, "brew").details.value(0), "Konum: /opt/homebrew");
    EXPECT_EQ(check(store, "fd").details,
              QStringList({"Terminal (ulimit -n): 2048", "launchctl maxfiles: 256 / 1024"}));
    EXPECT_EQ(check(store, "ssh").summary, "Anahtar yok");
    EXPECT_TRUE(check(store, "brew").details.contains("Bütün paketler güncel"));
}

TEST_F(DoctorStoreTest, PrintFlagOfTheBuiltProgram)
{
    const QString app = QStringLiteral(TESSARAN_BUILD_DIR "/Tessaran.app/Contents/MacOS/Tessaran");
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("HOME", home());
    environment.insert("LANG", "C");
    environment.remove("LC_ALL");
    const auto run = [&](const QString &program, const QStringList &args) {
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(program, args);
        EXPECT_TRUE(process.waitForFinished(90000));
        return std::pair{process.exitCode(), QString::fromUtf8(process.readAllStandardOutput())};
    };
    const auto judge = [](const QString &output) {
        EXPECT_EQ(output.count("## Geliştirici ortam sağlığı"), 1) << qPrintable(output);
        const QStringList rows = output.split(QRegularExpression("\r?\n"))
                                     .filter(QRegularExpression("^\\| (❌|⚠️|✅|➖|…) \\| "));
        // This machine has no developer-tools switch: Xcode's licence, Rosetta and Gatekeeper are
        // not listed, the compiler tool chain is.
        EXPECT_EQ(rows.size(), 12);
        EXPECT_EQ(rows.filter("Derleme araçları").size(), 1);
        EXPECT_EQ(rows.filter(QRegularExpression("Xcode|Rosetta|Gatekeeper")).size(), 0);
        EXPECT_EQ(rows.filter("| … |").size(), 0);
        EXPECT_FALSE(output.contains("bakılıyor"));
    };
    const auto [status, output] = run(app, {"--doctor-print"});
    EXPECT_EQ(status, 0);
    // The system line is this machine's own, never the simulated version.
    EXPECT_TRUE(output.startsWith("## Geliştirici ortam sağlığı\n\n" + DoctorStore::machineLine("/etc/os-release") +
                                  " · "))
        << qPrintable(output);
    EXPECT_FALSE(output.contains("macOS 15"));
    EXPECT_FALSE(output.contains("xcode-select --install"));
    EXPECT_TRUE(output.endsWith("\n\n"));
    judge(output);

    // From a terminal: the login shells must not stop for it.
    const auto [ptyStatus, ptyOutput] =
        run("/usr/bin/script", {"-qec", ShellWord::quote(app) + " --doctor-print", "/dev/null"});
    EXPECT_EQ(ptyStatus, 0);
    judge(ptyOutput);
    EXPECT_FALSE(ptyOutput.contains("açılış 10 sn"));
    EXPECT_FALSE(ptyOutput.contains("| PATH | Okunamadı |"));
}

} // namespace
