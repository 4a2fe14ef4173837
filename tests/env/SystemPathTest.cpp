// The login PATH read from the system's files, each folder with the file that added it.
#include "TempHome.h"
#include "TestWait.h"
#include "env/EnvScript.h"
#include "env/EnvStore.h"
#include "env/SystemPath.h"
#include "platform/FileSystem.h"
#include "platform/PrivilegedRunner.h"
#include "platform/SystemInfo.h"
#include "platform/ToolPaths.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <unistd.h>

namespace {

using Entry = SystemPath::Entry;

class SystemPathTest : public TempHomeTest
{
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        ToolPaths::set(QStringLiteral("systemctl"), scratch() + QStringLiteral("/none"));
        PrivilegedRunner::reset();
    }
    void TearDown() override
    {
        PrivilegedRunner::reset();
        TempHomeTest::TearDown();
    }
    QList<Entry> login(SystemPath::Shell shell, bool rootUser)
    {
        SystemPath::Reading reading = EnvStore::systemReading(home());
        reading.root = rootUser;
        return SystemPath::login(shell, reading);
    }
};

QStringList spFolders(const QList<Entry> &entries)
{
    QStringList out;
    for (const Entry &e : entries)
        out.append(e.folder);
    return out;
}

// A Debian-like /etc: login.defs, /etc/environment, /etc/profile with its user-id test and its
// profile.d loop, and zsh's own files.
TEST_F(SystemPathTest, FollowsTheFilesInTheirOrderWithTheirSources)
{
    writeFile(root() + "/etc/login.defs", "# c\nENV_SUPATH\tPATH=/su/bin:/usr/bin\nENV_PATH\tPATH=/usr/bin:/bin\n");
    writeFile(root() + "/etc/profile",
              "if [ \"$(id -u)\" -eq 0 ]; then\n"
              "  PATH=\"/usr/local/sbin:/usr/sbin:/usr/bin\"\n"
              "else\n"
              "  PATH=\"/usr/local/bin:/usr/bin:/bin:/usr/games\"\n"
              "fi\n"
              "export PATH\n"
              "if [ -d /etc/profile.d ]; then\n"
              "  for i in /etc/profile.d/*.sh; do\n"
              "    if [ -r $i ]; then\n      . $i\n    fi\n"
              "  done\n  unset i\nfi\n"
              "if [ -x /x ]; then PATH=/guessed:$PATH; fi\n");
    writeFile(root() + "/etc/profile.d/a.sh",
              "export PATH=/opt/cuda/bin:$PATH CUDA_HOME=/opt/cuda\n"
              "PATH=\"${PATH:+$PATH:}$CUDA_HOME/extra\"\n");
    writeFile(root() + "/etc/profile.d/b.txt", "PATH=/not/sourced:$PATH\n");
    writeFile(root() + "/etc/profile.d/c.sh", "case \":$PATH:\" in\n *x*) PATH=/in/case ;;\nesac\n"
                                              "PATH=$PATH:'/opt/my tools'\n");

    const QList<Entry> user = login(SystemPath::Shell::sh, false);
    EXPECT_EQ(user, (QList<Entry>{{"/opt/cuda/bin", "/etc/profile.d/a.sh"},
                                  {"/usr/local/bin", "/etc/profile"},
                                  {"/usr/bin", "/etc/profile"},
                                  {"/bin", "/etc/profile"},
                                  {"/usr/games", "/etc/profile"},
                                  {"/opt/cuda/extra", "/etc/profile.d/a.sh"},
                                  {"/opt/my tools", "/etc/profile.d/c.sh"}}));
    EXPECT_EQ(spFolders(login(SystemPath::Shell::sh, true)).mid(0, 3),
              (QStringList{"/opt/cuda/bin", "/usr/local/sbin", "/usr/sbin"}));

    // Without /etc/profile: login(1) and pam_env, the latter winning.
    QFile::remove(root() + "/etc/profile");
    EXPECT_EQ(login(SystemPath::Shell::sh, false),
              (QList<Entry>{{"/usr/bin", "/etc/login.defs"}, {"/bin", "/etc/login.defs"}}));
    writeFile(root() + "/etc/environment", "LANG=C\nPATH=\"/env/bin:/usr/bin\"\n");
    EXPECT_EQ(login(SystemPath::Shell::sh, false),
              (QList<Entry>{{"/env/bin", "/etc/environment"}, {"/usr/bin", "/etc/environment"}}));

    // zsh: its own files; a zprofile that sources /etc/profile follows it there.
    writeFile(root() + "/etc/zsh/zshenv",
              "if [[ -z \"$PATH\" || \"$PATH\" == \"/bin:/usr/bin\" ]]\nthen\n  export PATH=\"/never\"\nfi\n"
              "path=(/array $path)\nexport PATH=/zsh/bin:$PATH\n");
    writeFile(root() + "/etc/zsh/zprofile", "emulate sh -c 'source /etc/profile'\n");
    writeFile(root() + "/etc/profile", "PATH=$PATH:/from/profile\n");
    EXPECT_EQ(login(SystemPath::Shell::zsh, false),
              (QList<Entry>{{"/zsh/bin", "/etc/zsh/zshenv"},
                            {"/env/bin", "/etc/environment"},
                            {"/usr/bin", "/etc/environment"},
                            {"/from/profile", "/etc/profile"}}));
    EXPECT_EQ(SystemPath::shellFor("/usr/bin/zsh"), SystemPath::Shell::zsh);
    EXPECT_EQ(SystemPath::shellFor("/bin/bash"), SystemPath::Shell::sh);
}

TEST_F(SystemPathTest, HostileFilesEndTheReading)
{
    // A profile that sources itself, and one that is a FIFO: both end, neither hangs.
    writeFile(root() + "/etc/profile", "PATH=/a:$PATH\n. /etc/profile\n");
    EXPECT_EQ(spFolders(login(SystemPath::Shell::sh, false)).first(), QStringLiteral("/a"));
    QFile::remove(root() + "/etc/profile");
    ASSERT_EQ(::mkfifo(QFile::encodeName(root() + "/etc/profile").constData(), 0644), 0);
    EXPECT_TRUE(login(SystemPath::Shell::sh, false).isEmpty());
}

// This machine's own /etc, read by us, against what its bash really builds.
TEST_F(SystemPathTest, RealEtcGivesWhatALoginBashPrints)
{
    if (!QFile::exists(QStringLiteral("/bin/bash")) || !QFile::exists(QStringLiteral("/etc/profile")))
        GTEST_SKIP() << "bash and /etc/profile are needed";
    FileSystem::setSystemRoot({});
    SystemPath::Reading reading = EnvStore::systemReading(home());
    const QList<Entry> ours = SystemPath::login(SystemPath::Shell::sh, reading);
    QProcess bash;
    bash.start(QStringLiteral("/usr/bin/env"), {QStringLiteral("-i"), QStringLiteral("HOME=") + home(),
                                                QStringLiteral("/bin/bash"), QStringLiteral("-l"),
                                                QStringLiteral("-c"), QStringLiteral("echo \"$PATH\"")});
    ASSERT_TRUE(bash.waitForFinished(15000));
    const QStringList real =
        QString::fromUtf8(bash.readAllStandardOutput()).trimmed().split(QLatin1Char(':'), Qt::SkipEmptyParts);
    EXPECT_EQ(spFolders(ours), real);
    for (const Entry &e : ours)
        EXPECT_TRUE(e.source.startsWith(QStringLiteral("/etc/"))) << e.source.toStdString();
    FileSystem::setSystemRoot(root());
}

TEST_F(SystemPathTest, OwnFileIsWrittenThroughTheAdministratorAndReadBack)
{
    const QString etc = root() + QStringLiteral("/etc");
    PrivilegedRunner::setRunner([etc](const QString &script) -> PrivilegedRunner::Result {
        std::optional<QString> command = PrivilegedRunner::shellCommand(script);
        if (!command)
            return {QStringLiteral("refused")};
        command->replace(QStringLiteral("/etc/profile.d"), etc + QStringLiteral("/profile.d"));
        const int status = QProcess::execute(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), *command});
        return status == 0 ? PrivilegedRunner::Result{} : PrivilegedRunner::Result{QStringLiteral("failed")};
    });
    const QStringList folders{QStringLiteral("/opt/my tools"), QStringLiteral("/opt/it's"),
                              QStringLiteral("~/bin"), QStringLiteral("/opt/$HOME/`id`/\"q\"\\b")};
    EnvStore store(home(), false);
    store.applySystemPath(folders);
    TestWait::until([&] { return store.message().has_value(); }, 15000);
    EXPECT_EQ(store.message(), QStringLiteral("/etc/profile.d/tessaran.sh güncellendi."));
    EXPECT_EQ(store.tessaranSystemPaths(),
              (QStringList{"/opt/my tools", "/opt/it's", home() + "/bin", "/opt/$HOME/`id`/\"q\"\\b"}));
    QFile file(etc + QStringLiteral("/profile.d/tessaran.sh"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    EXPECT_EQ(SystemPath::ownFolders(text, QStringLiteral("/home/ada")),
              (QStringList{"/opt/my tools", "/opt/it's", "/home/ada/bin", "/opt/$HOME/`id`/\"q\"\\b"}));
    // A real sh sourcing it twice puts the folders in front once.
    QProcess sh;
    sh.setProcessEnvironment(QProcessEnvironment());
    sh.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("HOME=/home/ada; PATH=/usr/bin; . \"$1\"; . \"$1\"; printf %s \"$PATH\""),
                                         QStringLiteral("sh"), file.fileName()});
    ASSERT_TRUE(sh.waitForFinished(15000));
    EXPECT_EQ(QString::fromUtf8(sh.readAllStandardOutput()),
              QStringLiteral("/opt/my tools:/opt/it's:/home/ada/bin:/opt/$HOME/`id`/\"q\"\\b:/usr/bin"));
}

} // namespace
