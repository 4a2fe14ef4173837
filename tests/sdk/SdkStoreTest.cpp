#include "sdk/SdkStore.h"

#include "../support/ScopedLaunchArgs.h"
#include "TempHome.h"
#include "TestWait.h"
#include "env/EnvStore.h"
#include "platform/Dispatch.h"
#include "platform/LoginShell.h"
#include "platform/SystemInfo.h"
#include "platform/ToolPaths.h"
#include "sdk/SdkSelfTest.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class SdkStoreTest : public TempHomeTest
{
protected:
    // Runs the main queue until the condition holds (the jobs post their results there).
    bool pumpUntil(const std::function<bool()> &done, int ms = 15000)
    {
        return TestWait::until(done, ms);
    }
    // The account's login shell, which the probe starts.
    void fakeShell(const QByteArray &body)
    {
        SystemInfo::setAccountShell(writeScript(scratch() + "/zsh", body));
    }
};

TEST_F(SdkStoreTest, ProbeEnvironmentStreamAndSession)
{
    EnvStore env(home(), true);
    SdkStore store(env);
    // Records its environment, writes to both streams in order and reports its session.
    fakeShell("env > \"$HOME/env.txt\"\necho '@@cmd node /x/node'\necho 'err' >&2\n"
              "echo \"@@ver node $(ps -o sid= -p $$ | tr -d ' ') $$\"\n");
    store.runProbe();
    ASSERT_TRUE(pumpUntil([&] { return !store.probing(); }));
    ASSERT_TRUE(store.probe());
    EXPECT_EQ(store.probe()->active.value(SdkLanguage::node).path, "/x/node");
    const QStringList sidPid =
        store.probe()->active.value(SdkLanguage::node).versionLine.value_or("").split(' ');
    ASSERT_EQ(sidPid.size(), 2);
    EXPECT_EQ(sidPid.at(0), sidPid.at(1)) << "a session of its own";
    QFile envFile(home() + "/env.txt");
    ASSERT_TRUE(envFile.open(QIODevice::ReadOnly));
    const QString recorded = QString::fromUtf8(envFile.readAll());
    EXPECT_TRUE(recorded.contains("ZDOTDIR=" + home()));
    EXPECT_TRUE(recorded.contains("SHELL=" + scratch() + "/zsh\n"));
    EXPECT_TRUE(
        recorded.contains("LANG=" + LoginShell::environment(scratch() + "/zsh", home(), true).value("LANG")));
    EXPECT_TRUE(recorded.contains("PATH=/usr/bin:/bin:/usr/sbin:/sbin"));

    const auto both = SdkStore::capture("/bin/sh", {"-c", "echo a; echo b >&2; echo c"}, std::nullopt, {}, 5);
    EXPECT_EQ(both.output, "a\nb\nc\n");

    EnvStore real(home(), false);
    SdkStore plain(real);
    plain.runProbe();
    ASSERT_TRUE(pumpUntil([&] { return !plain.probing(); }));
    QFile again(home() + "/env.txt");
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    EXPECT_FALSE(QString::fromUtf8(again.readAll()).contains("ZDOTDIR="));
}

TEST_F(SdkStoreTest, SlowMissingAndStubbornShells)
{
    EnvStore env(home(), true);
    SdkStore store(env);
    // Time-outs short enough for a test, long enough for a loaded machine to start a shell.
    SdkTiming timing;
    timing.probeTimeout = 2;
    timing.killGrace = 0.2;
    timing.drainLimit = 0.2;
    store.setTiming(timing);

    // A background job keeps the pipe open after the shell ended: the drain is bounded.
    const QString pidFile = scratch() + "/job.pid";
    fakeShell("echo '@@cmd go /g/go'\nsleep 600 &\necho $! > '" + pidFile.toUtf8() + "'\n");
    store.runProbe();
    ASSERT_TRUE(pumpUntil([&] { return !store.probing(); }));
    EXPECT_EQ(store.probe()->active.value(SdkLanguage::go).path, "/g/go");
    EXPECT_EQ(store.probeError(), std::nullopt);
    QFile pid(pidFile);
    ASSERT_TRUE(pid.open(QIODevice::ReadOnly));
    ::kill(pid.readAll().trimmed().toInt(), SIGKILL);

    fakeShell("echo '@@cmd ruby /r/ruby'\nsleep 60\n");
    store.runProbe();
    ASSERT_TRUE(pumpUntil([&] { return !store.probing(); }));
    EXPECT_EQ(store.probe()->active.value(SdkLanguage::ruby).path, "/r/ruby");
    EXPECT_EQ(store.probeError(), "Kabuk 8 sn içinde yanıt vermedi; etkin sürümler eksik olabilir.");

    SystemInfo::setAccountShell(scratch() + "/missing/zsh");
    store.runProbe();
    ASSERT_TRUE(pumpUntil([&] { return !store.probing(); }));
    EXPECT_EQ(store.probe(), std::nullopt);
    EXPECT_EQ(store.probeError(),
              "Kabuk başlatılamadı (" + scratch() + "/missing/zsh); etkin sürümler bilinmiyor.");
}

// What the shell runs is listed even when no scan source knows it (it showed "Kurulu sürüm
// bulunamadı" beside "Etkin: 17.0.15"); the distribution's own source and hints come with the scan.
TEST_F(SdkStoreTest, ActiveVersionIsAlwaysListed)
{
    writeScript(root() + "/opt/jdk-17/bin/java", "exit 0");
    writeScript(root() + "/opt/node/bin/node", "exit 0");
    writeScript(root() + "/usr/bin/apt-get", "exit 0");
    writeFile(root() + "/etc/os-release", "NAME=\"Debian GNU/Linux\"\n");
    EnvStore env(home(), true);
    SdkStore store(env);
    ToolPaths::set("java_home", scratch() + "/none");
    fakeShell(("echo '@@cmd java " + root() +
               "/opt/jdk-17/bin/java'\n"
               "echo '@@ver java openjdk version \"17.0.15\" 2025-04-15'\n"
               "echo '@@cmd node " +
               root() +
               "/opt/node/bin/node'\n"
               "echo '@@cmd go " +
               root() + "/opt/go/bin/go'\n")
                  .toUtf8());
    store.scan();
    ASSERT_TRUE(pumpUntil([&] { return store.scanned() && !store.probing() && store.probe(); }));
    const QList<SdkInstall> java = store.installs(SdkLanguage::java);
    ASSERT_EQ(java.size(), 1);
    EXPECT_EQ(java.first().version, "17.0.15");
    EXPECT_EQ(java.first().home, root() + "/opt/jdk-17");
    EXPECT_EQ(store.activeInstall(SdkLanguage::java), java.first());
    EXPECT_EQ(store.sourceTitle(java.first()), "PATH");
    // Without a version line nothing is made up.
    EXPECT_TRUE(store.installs(SdkLanguage::node).isEmpty());
    EXPECT_TRUE(store.installs(SdkLanguage::go).isEmpty());
    EXPECT_EQ(store.installHints(SdkLanguage::java).value(0), "sudo apt install default-jdk");
    SdkInstall packaged = java.first();
    packaged.tool = SdkTool::package;
    EXPECT_EQ(store.sourceTitle(packaged), "Debian paketi");
}

TEST_F(SdkStoreTest, DefaultsAndVersionFiles)
{
    QDir().mkpath(home() + "/.nvm/versions/node/v20.11.0/bin");
    EnvStore env(home(), true);
    SdkStore store(env);
    ToolPaths::set("java_home", scratch() + "/none");
    fakeShell("true\n");
    store.scan();
    ASSERT_TRUE(pumpUntil([&] { return store.scanned() && !store.probing(); }));
    const QList<SdkInstall> node = store.installs(SdkLanguage::node);
    ASSERT_EQ(node.size(), 1);
    EXPECT_TRUE(store.installs(SdkLanguage::go).isEmpty());

    store.setDefault(node.first(), SdkLanguage::node);
    EXPECT_EQ(store.message(), "Node.js varsayılanı 20.11.0 (nvm). Uçbirimin görmesi için “Kabuğa Bağla”.");
    EXPECT_EQ(store.defaultInstall(SdkLanguage::node), node.first());
    EXPECT_EQ(env.config().path.first(), "~/.nvm/versions/node/v20.11.0/bin");
    store.setDefault(std::nullopt, SdkLanguage::node);
    EXPECT_EQ(store.message(),
              "Node.js için Tessaran varsayılanı kaldırıldı; sistem ya da sürüm yöneticisi seçer.");

    store.writeVersionFile(node.first(), home() + "/proj");
    EXPECT_EQ(store.message(), ".nvmrc yazılamadı: “proj” bulunamadı; taşınmış ya da silinmiş olabilir.");
    QDir().mkpath(home() + "/proj");
    store.writeVersionFile(node.first(), home() + "/proj");
    EXPECT_EQ(store.message(), "~/proj/.nvmrc yazıldı (20.11.0).");
    QDir().mkpath(home() + "2");
    store.writeVersionFile(node.first(), home() + "2");
    EXPECT_EQ(store.message(),
              home() + "2/.nvmrc yazıldı (20.11.0)."); // a sibling sharing the prefix keeps its path

    // global.json: only sdk.version changes; a file that is not JSON, or not a file, stays.
    const SdkInstall dotnet{SdkLanguage::dotnet, "8.0.100", "Microsoft", SdkTool::official, "/d", "/d", {}};
    const QString global = home() + "/proj/global.json";
    writeFile(global, "{\"sdk\": {\"version\": \"6.0.100\", \"rollForward\": \"disable\"}, \"tools\": [1]}\n", 0600);
    store.writeVersionFile(dotnet, home() + "/proj");
    EXPECT_EQ(store.message(), "~/proj/global.json yazıldı (8.0.100).");
    QFile edited(global);
    ASSERT_TRUE(edited.open(QIODevice::ReadOnly));
    EXPECT_EQ(edited.readAll(), "{\"sdk\": {\"version\": \"8.0.100\", \"rollForward\": \"disable\"}, \"tools\": [1]}\n");
    EXPECT_EQ(int(QFile::permissions(global) & (QFile::ReadGroup | QFile::ReadOther)), 0); // 0600 kept
    writeFile(global, "sdk = 6\n");
    store.writeVersionFile(dotnet, home() + "/proj");
    EXPECT_EQ(store.message(), "“global.json” geçerli bir JSON belgesi değil; dosya değiştirilmedi.");
    QFile kept(global);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "sdk = 6\n");
    QFile::remove(global);
    ASSERT_EQ(::mkfifo(QFile::encodeName(global).constData(), 0600), 0);
    store.writeVersionFile(dotnet, home() + "/proj");
    EXPECT_EQ(store.message(), "“global.json” okunamadı; dosya değiştirilmedi.");
    EXPECT_TRUE(QFileInfo(global).exists() && !QFileInfo(global).isFile());
    QFile::remove(global);

    // The configuration folder made a file: the save fails and no probe starts.
    QDir(home() + "/.config/tessaran").removeRecursively();
    writeFile(home() + "/.config/tessaran", "not a folder");
    store.setDefault(node.first(), SdkLanguage::node);
    EXPECT_TRUE(store.message()->startsWith("Node.js varsayılanı kaydedilemedi: "))
        << qPrintable(*store.message());
    EXPECT_FALSE(store.probing());
}

// The self-test on a substitute home linked at start: the defaults it chooses are what the
// account's own login shell then runs, whichever of bash and zsh the account uses.
TEST_F(SdkStoreTest, SelfTestShowsTheDefaultsActiveInTheAccountsOwnShell)
{
    for (const QString &shell : {QStringLiteral("/bin/bash"), QStringLiteral("/bin/zsh")}) {
        SCOPED_TRACE(shell.toStdString());
        if (!QFile::exists(shell))
            continue;
        const QString fixture = scratch() + "/home-" + QFileInfo(shell).fileName();
        QDir().mkpath(fixture + "/.nvm/versions/node/v20.11.0/bin");
        writeScript(fixture + "/.nvm/versions/node/v20.11.0/bin/node", "echo v20.11.0\n");
        // The user's own start file, as Debian gives it: nothing of the install's on PATH.
        writeFile(fixture + "/.profile", "export OWN=1\n");
        QDir().mkpath(scratch() + "/out");
        SystemInfo::setAccountShell(shell);
        const ScopedLaunchArgs launch(
            {"Tessaran", "--env-home", fixture, "--env-link", "--sdk-selftest", scratch() + "/out"});
        EnvStore env(fixture, true);
        SdkStore store(env);
        std::optional<int> ended;
        SdkSelfTest::setExit([&ended](int status) { ended = status; });
        SdkSelfTest::runIfRequested([&store]() -> SdkStore & { return store; });
        ASSERT_TRUE(pumpUntil([&] { return ended.has_value(); }, 120000));
        EXPECT_EQ(*ended, 0);
        ASSERT_TRUE(store.probe());
        EXPECT_EQ(store.probe()->active.value(SdkLanguage::node).path,
                  fixture + "/.nvm/versions/node/v20.11.0/bin/node");
        ASSERT_TRUE(store.activeInstall(SdkLanguage::node));
        EXPECT_EQ(store.activeInstall(SdkLanguage::node)->version, "20.11.0");
        EXPECT_FALSE(QFile::exists(fixture + "/.bash_profile"));
    }
    SdkSelfTest::setExit([](int) {});
}

TEST_F(SdkStoreTest, SelfTestOfTheBuiltProgram)
{
    const QString app = QStringLiteral(TESSARAN_BUILD_DIR "/Tessaran.app/Contents/MacOS/Tessaran");
    const auto run = [&](const QStringList &args) {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        environment.insert("HOME", home());
        process.setProcessEnvironment(environment);
        process.start(app, args);
        process.waitForFinished(60000);
        return std::pair{process.exitCode(), QString::fromUtf8(process.readAllStandardOutput())};
    };
    EXPECT_EQ(run({"--sdk-selftest", scratch() + "/out"}),
              (std::pair{2, QString("sdk-selftest yalnız --env-home ile\n")}));

    const QString fixture = scratch() + "/fixture";
    QDir().mkpath(fixture + "/.nvm/versions/node/v20.11.0/bin");
    writeScript(fixture + "/.nvm/versions/node/v20.11.0/bin/node", "echo v20.11.0\n");
    // Whichever shell the account uses reads it.
    for (const char *name : {"/.zshrc", "/.bash_profile", "/.profile"})
        writeFile(fixture + name, "export PATH=\"$HOME/.nvm/versions/node/v20.11.0/bin:$PATH\"\n");
    QDir().mkpath(scratch() + "/out");
    const auto [status, output] = run({"--env-home", fixture, "--sdk-selftest", scratch() + "/out"});
    EXPECT_EQ(status, 0);
    // The machine's own installs (its distribution's Node.js, say) are listed beside the fixture's.
    EXPECT_TRUE(QRegularExpression("\\[sdk-selftest\\] Node.js: [^\\n]*20\\.11\\.0\\[nvm\\]").match(output).hasMatch())
        << qPrintable(output);
    EXPECT_TRUE(output.contains("[sdk-selftest] env.sh:\n# Tessaran"));
    EXPECT_TRUE(output.contains("[sdk-selftest] etkin node: " + fixture +
                                "/.nvm/versions/node/v20.11.0/bin/node v20.11.0 → 20.11.0\n"));
    EXPECT_TRUE(output.contains("[sdk-selftest] etkin dotnet: -  → eşleşme yok\n"));
    EXPECT_TRUE(output.endsWith("[sdk-selftest] klasör: .nvmrc\n")) << qPrintable(output);
}

} // namespace
