// The store's reach outside the user's files: the system PATH files, the administrator command,
// the login-shell capture and the .env exchange.
#include "TempHome.h"
#include "TestWait.h"
#include "env/EnvScript.h"
#include "env/EnvStore.h"
#include "platform/Dialogs.h"
#include "platform/FileSystem.h"
#include "platform/PrivilegedRunner.h"
#include "platform/SystemInfo.h"
#include "platform/ToolPaths.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <sys/stat.h>

namespace {

bool envOutsideWait(const std::function<bool()> &done, int ms = 15000)
{
    return TestWait::until(done, ms);
}

QByteArray envOutsideRead(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class EnvOutsideTest : public TempHomeTest
{
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        Dialogs::setShared(&dialogs);
        PrivilegedRunner::reset();
        // No user manager here: the session probe answers nothing quickly.
        ToolPaths::set(QStringLiteral("systemctl"), scratch() + QStringLiteral("/none"));
    }
    void TearDown() override
    {
        Dialogs::setShared(nullptr);
        PrivilegedRunner::reset();
        TempHomeTest::TearDown();
    }

    // The account's login shell, whose name says which shell it stands for.
    QString fakeShell(const QByteArray &body, const QString &name = QStringLiteral("zsh"))
    {
        const QString path = writeScript(scratch() + QLatin1Char('/') + name, body);
        SystemInfo::setAccountShell(path);
        return path;
    }
    QString fakeZsh(const QByteArray &body) { return fakeShell(body); }

    ScriptedDialogs dialogs;
};

TEST_F(EnvOutsideTest, ReadsTheSystemPathFiles)
{
    writeFile(root() + QStringLiteral("/etc/paths"), "/usr/local/bin\r\n/usr/bin\r\n\r\n# c\r\n/bin\r\n");
    writeFile(root() + QStringLiteral("/etc/paths.d/.hidden"), "/hidden\n");
    writeFile(root() + QStringLiteral("/etc/paths.d/tessaran.bak"), "/old\n");
    writeFile(root() + QStringLiteral("/etc/paths.d/tessaran"), "/opt/mine\n/opt/my tools\n");
    writeFile(root() + QStringLiteral("/etc/profile.d/tessaran.sh"),
              "for __tessaran_p in '/opt/my tools' '/opt/mine'; do\n  :\ndone\n");
    writeFile(root() + QStringLiteral("/etc/paths.d/100-go"), "/usr/local/go/bin\n");
    writeFile(root() + QStringLiteral("/etc/paths.d/Zed"), "/zed\n");
    EnvStore store(home(), true);
    store.refreshPaths();
    EXPECT_EQ(store.systemPaths(), (QStringList{QStringLiteral("/usr/local/bin"), QStringLiteral("/usr/bin"),
                                                QStringLiteral("/bin")}));
    QStringList files;
    for (const auto &f : store.pathsD())
        files.append(f.file);
    EXPECT_EQ(files, (QStringList{QStringLiteral("100-go"), QStringLiteral("Zed"), QStringLiteral("tessaran"),
                                  QStringLiteral("tessaran.bak")}));
    EXPECT_EQ(store.tessaranSystemPaths(),
              (QStringList{QStringLiteral("/opt/mine"), QStringLiteral("/opt/my tools")}));
    EXPECT_EQ(store.systemPathEntries().mid(store.loginPath().size() + 3, 2),
              (QStringList{QStringLiteral("/usr/local/go/bin"), QStringLiteral("/zed")}));

    QFile::remove(root() + QStringLiteral("/etc/profile.d/tessaran.sh"));
    store.refreshPaths();
    EXPECT_TRUE(store.tessaranSystemPaths().isEmpty());
}

TEST_F(EnvOutsideTest, AdministratorCommandRemovesRefusesAndShowsInDryRun)
{
    QStringList ran;
    PrivilegedRunner::setRunner([&ran](const QString &script) -> PrivilegedRunner::Result {
        ran.append(PrivilegedRunner::shellCommand(script).value_or(QString()));
        return {};
    });
    EnvStore store(home(), false);
    store.applySystemPath({QString()});
    ASSERT_TRUE(envOutsideWait([&] { return store.message().has_value(); }));
    EXPECT_EQ(ran, QStringList{QStringLiteral("/bin/rm -f /etc/profile.d/tessaran.sh")});
    PrivilegedRunner::setRunner(
        [](const QString &) { return PrivilegedRunner::Result{QStringLiteral("cancelled")}; });
    store.update([](EnvConfig &c) { c.bash = true; }); // clears the message
    store.applySystemPath({QStringLiteral("/opt/x")});
    ASSERT_TRUE(envOutsideWait([&] { return store.message().has_value(); }));
    EXPECT_EQ(store.message(), QStringLiteral("Yönetici işlemi yapılmadı."));

    // A line break runs and shows nothing.
    const std::optional<QString> before = store.lastCommand();
    store.applySystemPath({QStringLiteral("/a\nb")});
    EXPECT_EQ(store.message(), QStringLiteral("Girişlerde satır sonu olamaz."));
    EXPECT_EQ(store.lastCommand(), before);

    // Dry-run shows the command and runs nothing.
    EnvStore dry(home(), true);
    dry.applySystemPath({QStringLiteral("/opt/x")});
    EXPECT_EQ(dry.message(), QStringLiteral("Deneme kipi: yönetici komutu çalıştırılmadı."));
    EXPECT_TRUE(dry.lastCommand()->contains(QStringLiteral("/etc/profile.d/tessaran.sh")));
    // The line shown is what runs here, and sh reads it back as those three words.
    ASSERT_TRUE(dry.lastCommand()->startsWith(QStringLiteral("pkexec /bin/sh -c '"))) << dry.lastCommand()->toStdString();
    QProcess words;
    words.start(QStringLiteral("/bin/sh"),
                {QStringLiteral("-c"), QStringLiteral("set -- ") + dry.lastCommand()->mid(7) +
                                           QStringLiteral("; printf '%s\\n' \"$#\" \"$3\"")});
    ASSERT_TRUE(words.waitForFinished(10000));
    const QStringList said = QString::fromUtf8(words.readAllStandardOutput()).split(u'\n');
    EXPECT_EQ(said.value(0), QStringLiteral("3"));
    EXPECT_EQ(said.value(1), PrivilegedRunner::shellCommand(EnvScript::systemPathCommand({QStringLiteral("/opt/x")}).value()));
    EXPECT_EQ(ran.size(), 1);
}

TEST_F(EnvOutsideTest, PrivilegedRunnerAcceptsOnlyTheAdministratorForm)
{
    EXPECT_EQ(PrivilegedRunner::shellCommand(
                  QStringLiteral("do shell script \"a \\\"b\\\" \\\\n\" with administrator privileges")),
              QStringLiteral("a \"b\" \\n"));
    EXPECT_FALSE(PrivilegedRunner::shellCommand(
        QStringLiteral("do shell script \"a\" b \"c\" with administrator privileges")));
    EXPECT_FALSE(PrivilegedRunner::shellCommand(QStringLiteral("tell application \"Finder\" to quit")));
    EXPECT_FALSE(PrivilegedRunner::shellCommand(
        QStringLiteral("do shell script \"a\\x\" with administrator privileges")));
    ToolPaths::set(QStringLiteral("pkexec"), scratch() + QStringLiteral("/no-pkexec"));
    EXPECT_FALSE(
        PrivilegedRunner::run(QStringLiteral("do shell script \"true\" with administrator privileges")).ok());
}

TEST_F(EnvOutsideTest, CaptureReadsAfterTheMarker)
{
    const QString log = scratch() + QStringLiteral("/zsh-env");
    fakeZsh("env > '" + log.toUtf8() + "'; printf '%s' \"$*\" > '" + log.toUtf8() +
            ".args'\n"
            "echo 'profile noise'\nprintf '\\n__TESSARAN_ENV_BEGIN__\\n'\nprintf 'A=1\\0B=x\\ny\\0'\n");
    EnvStore store(home(), true);
    store.loadCurrent();
    EXPECT_TRUE(store.loadingCurrent());
    store.loadCurrent(); // one capture at a time
    ASSERT_TRUE(envOutsideWait([&] { return !store.loadingCurrent(); }));
    EXPECT_EQ(store.current().value(QStringLiteral("A")), QStringLiteral("1"));
    EXPECT_EQ(store.current().value(QStringLiteral("B")), QStringLiteral("x\ny"));
    EXPECT_FALSE(store.currentError());
    const QByteArray env = envOutsideRead(log);
    EXPECT_TRUE(env.contains(QByteArray("ZDOTDIR=" + home().toUtf8() + "\n")));
    EXPECT_TRUE(env.contains(QByteArray("HOME=" + home().toUtf8() + "\n")));
    EXPECT_TRUE(env.contains(QByteArray("SHELL=" + scratch().toUtf8() + "/zsh\n")));
    EXPECT_TRUE(env.contains(QByteArray("LANG=" + qgetenv("LANG") + "\n")) || env.contains("LANG=C.UTF-8\n"));
    EXPECT_TRUE(env.contains("TERM=dumb\n"));
    EXPECT_EQ(envOutsideRead(log + QStringLiteral(".args")),
              QByteArray("-l -i -c printf '\\n%s\\n' __TESSARAN_ENV_BEGIN__; env -0"));

    fakeZsh("echo only noise\n");
    store.loadCurrent();
    ASSERT_TRUE(envOutsideWait([&] { return !store.loadingCurrent(); }));
    EXPECT_TRUE(store.current().isEmpty());
    EXPECT_EQ(store.currentError(), QStringLiteral("Kabuk çıktısı okunamadı."));

    SystemInfo::setAccountShell(scratch() + QStringLiteral("/missing/zsh"));
    store.loadCurrent();
    ASSERT_TRUE(envOutsideWait([&] { return !store.loadingCurrent(); }));
    EXPECT_TRUE(store.currentError().has_value());
}

TEST_F(EnvOutsideTest, CaptureStartsTheAccountsOwnShell)
{
    // A bash account: bash starts, with its own SHELL, and zsh is never asked.
    const QString zshLog = scratch() + QStringLiteral("/zsh-ran");
    ToolPaths::set(QStringLiteral("zsh"), writeScript(scratch() + QStringLiteral("/zsh"),
                                                      "touch '" + zshLog.toUtf8() + "'\n"));
    const QString bash = fakeShell("printf '\\n__TESSARAN_ENV_BEGIN__\\nSHELL=%s\\0' \"$SHELL\"\n",
                                   QStringLiteral("bash"));
    EnvStore store(home(), true);
    store.loadCurrent();
    ASSERT_TRUE(envOutsideWait([&] { return !store.loadingCurrent(); }));
    EXPECT_EQ(store.current().value(QStringLiteral("SHELL")), bash);
    EXPECT_EQ(store.currentShell(), bash);
    EXPECT_FALSE(QFile::exists(zshLog));
}

TEST_F(EnvOutsideTest, RealBashAccountSeesWhatItsOwnLoginShellPrints)
{
    if (!QFile::exists(QStringLiteral("/bin/bash")))
        GTEST_SKIP() << "bash is needed";
    SystemInfo::setAccountShell(QStringLiteral("/bin/bash"));
    writeFile(home() + QStringLiteral("/.bash_profile"), "export FROM_BASH_PROFILE=1\n");
    EnvStore store(home(), true);
    store.loadCurrent();
    ASSERT_TRUE(envOutsideWait([&] { return !store.loadingCurrent(); }));
    EXPECT_EQ(store.current().value(QStringLiteral("FROM_BASH_PROFILE")), QStringLiteral("1"))
        << store.currentError().value_or(QString()).toStdString();
    EXPECT_EQ(store.current().value(QStringLiteral("SHELL")), QStringLiteral("/bin/bash"));
    // The same PATH the account's login shell builds by itself from the system's files.
    QProcess bash;
    bash.start(QStringLiteral("/usr/bin/env"), {QStringLiteral("-i"), QStringLiteral("HOME=") + home(),
                                                QStringLiteral("/bin/bash"), QStringLiteral("-l"),
                                                QStringLiteral("-c"), QStringLiteral("echo \"$PATH\"")});
    ASSERT_TRUE(bash.waitForFinished(15000));
    EXPECT_EQ(store.current().value(QStringLiteral("PATH")),
              QString::fromUtf8(bash.readAllStandardOutput()).trimmed());
}

TEST_F(EnvOutsideTest, CaptureIsBoundedWhateverTheShellDoes)
{
    struct Case
    {
        const char *name;
        QByteArray body;
        bool keepsEarlierOutput;
    };
    const Case cases[] = {
        {"slow", "printf '\\n__TESSARAN_ENV_BEGIN__\\nA=1\\0'\nexec sleep 30\n", true},
        // Ignores TERM and leaves a child holding standard output.
        {"stubborn",
         "trap '' TERM\nsleep 30 &\nprintf '\\n__TESSARAN_ENV_BEGIN__\\nA=1\\0'\nwhile :; do sleep 1; done\n",
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        fakeZsh(c.body);
        EnvStore store(home(), true);
        store.setCaptureLimit(0.3);
        store.loadCurrent();
        ASSERT_TRUE(envOutsideWait([&] { return !store.loadingCurrent(); }, 10000));
        EXPECT_EQ(store.currentError(),
                  QStringLiteral("Kabuk 6 sn içinde yanıt vermedi (giriş betiği bekliyor olabilir)."));
        EXPECT_EQ(store.current().value(QStringLiteral("A")), QStringLiteral("1"));
    }
}

TEST_F(EnvOutsideTest, RealZshOnALinkedHomeSeesTheVariables)
{
    if (!QFile::exists(QStringLiteral("/bin/zsh")))
        GTEST_SKIP() << "zsh is needed (scripts/setup-deps.sh)";
    SystemInfo::setAccountShell(QStringLiteral("/bin/zsh"));
    EnvStore store(home(), true);
    store.update([](EnvConfig &c) {
        c.vars.append(EnvVar(QStringLiteral("TESSARAN_SEEN"), QStringLiteral("yes it's")));
    });
    store.linkToShell();
    store.loadCurrent();
    ASSERT_TRUE(envOutsideWait([&] { return !store.loadingCurrent(); }));
    EXPECT_EQ(store.current().value(QStringLiteral("TESSARAN_SEEN")), QStringLiteral("yes it's"))
        << store.currentError().value_or(QString()).toStdString();
    EXPECT_EQ(store.current().value(QStringLiteral("HOME")), home());
}

TEST_F(EnvOutsideTest, DotEnvExchangeThroughPanels)
{
    EnvStore store(home(), true);
    store.update([](EnvConfig &c) {
        c.vars = {EnvVar(QStringLiteral("A"), QStringLiteral("1")),
                  EnvVar(QStringLiteral("B"), QStringLiteral("two words"))};
        c.path = {QStringLiteral("~/bin")};
    });

    store.exportDotEnv(dialogs); // cancelled
    EXPECT_FALSE(store.message());
    const QString out = scratch() + QStringLiteral("/out/tessaran.env");
    QDir().mkpath(scratch() + QStringLiteral("/out"));
    dialogs.queueSaveAnswer(out);
    store.exportDotEnv(dialogs);
    EXPECT_EQ(dialogs.savePanels().last().proposedName, QStringLiteral("tessaran.env"));
    EXPECT_EQ(store.message(), QStringLiteral("tessaran.env yazıldı."));
    EXPECT_EQ(envOutsideRead(out),
              QByteArray("# Tessaran ortam değişkenleri\nA=1\nB=\"two words\"\nPATH=\"~/bin\"\n"));
    struct stat st;
    ::stat(QFile::encodeName(out).constData(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    dialogs.queueSaveAnswer(scratch() + QStringLiteral("/missing/dir/x.env"));
    store.exportDotEnv(dialogs);
    EXPECT_TRUE(store.message()->startsWith(QStringLiteral("Yazılamadı: ")));

    const EnvConfig before = store.config();
    store.importDotEnv(dialogs); // cancelled
    EXPECT_TRUE(dialogs.panels().last().showsHiddenFiles);
    EXPECT_EQ(store.config(), before);
    const QString in = writeFile(scratch() + QStringLiteral("/.env"), "A=1\nC=3\nPATH=/opt/x:$PATH\n");
    dialogs.queuePanelAnswer(QStringList{in});
    store.importDotEnv(dialogs);
    EXPECT_EQ(store.message(), QStringLiteral("3 değişken içe aktarıldı."));
    EXPECT_EQ(store.config().names(),
              (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}));
    EXPECT_EQ(store.config().path, (QStringList{QStringLiteral("~/bin"), QStringLiteral("/opt/x")}));
    EXPECT_TRUE(store.pendingUnset().isEmpty());

    // Unreadable: nothing happens.
    const std::optional<QString> message = store.message();
    dialogs.queuePanelAnswer(QStringList{scratch() + QStringLiteral("/nope.env")});
    store.importDotEnv(dialogs);
    EXPECT_EQ(store.message(), message);
}

} // namespace
