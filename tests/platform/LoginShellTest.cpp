// Which shell starts as the account's login shell, and the clean environment it gets.
#include "TempHome.h"
#include "platform/LoginShell.h"
#include "platform/SystemInfo.h"
#include "platform/ToolPaths.h"

namespace {

class LoginShellTest : public TempHomeTest
{
};

TEST_F(LoginShellTest, TheAccountsShellWhenItReadsProfilesElseAFallback)
{
    const QString zsh = writeScript(scratch() + QStringLiteral("/bin/zsh"), "exit 0\n");
    struct Case
    {
        const char *account;
        bool zshThere;
        QString expected;
    };
    const Case cases[] = {
        {"/bin/bash", true, QStringLiteral("/bin/bash")},
        {"/usr/bin/zsh", true, QStringLiteral("/usr/bin/zsh")},
        {"/usr/bin/dash", true, QStringLiteral("/usr/bin/dash")},
        {"/bin/mksh", false, QStringLiteral("/bin/mksh")},
        // Not POSIX shells: their profiles are not what a login reads here.
        {"/usr/bin/fish", true, zsh},
        {"/bin/tcsh", false, QStringLiteral("/bin/sh")},
        {"/usr/sbin/nologin", true, zsh},
        {"", false, QStringLiteral("/bin/sh")},
        {"bash", true, zsh}, // not a path
        {"/opt/bashful", false, QStringLiteral("/bin/sh")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.account);
        SystemInfo::setAccountShell(QString::fromUtf8(c.account));
        ToolPaths::set(QStringLiteral("zsh"), c.zshThere ? zsh : scratch() + QStringLiteral("/none/zsh"));
        EXPECT_EQ(LoginShell::program(), c.expected);
    }
}

TEST_F(LoginShellTest, EnvironmentIsCleanAndNamesTheAccountsOwnShell)
{
    SystemInfo::setAccountShell(QStringLiteral("/usr/bin/fish"));
    qputenv("TESSARAN_LEAK", "x");
    const QMap<QString, QString> env = LoginShell::environment(QStringLiteral("/bin/zsh"), home(), false);
    qunsetenv("TESSARAN_LEAK");
    EXPECT_EQ(env.keys(), (QStringList{"HOME", "LANG", "LOGNAME", "PATH", "SHELL", "TERM", "USER"}));
    EXPECT_EQ(env.value("SHELL"), "/usr/bin/fish"); // what a terminal of this account has
    EXPECT_EQ(env.value("HOME"), home());
    EXPECT_EQ(env.value("USER"), LoginShell::accountName());
    EXPECT_EQ(env.value("LOGNAME"), LoginShell::accountName());
    EXPECT_FALSE(LoginShell::accountName().isEmpty());
    EXPECT_EQ(env.value("PATH"), "/usr/bin:/bin:/usr/sbin:/sbin");
    EXPECT_EQ(env.value("TERM"), "dumb");

    const QByteArray lang = qgetenv("LANG");
    qputenv("LANG", "tr_TR.UTF-8");
    EXPECT_EQ(LoginShell::environment("/bin/zsh", home(), false).value("LANG"), "tr_TR.UTF-8");
    qunsetenv("LANG");
    EXPECT_EQ(LoginShell::environment("/bin/zsh", home(), false).value("LANG"), "C.UTF-8");
    if (!lang.isNull())
        qputenv("LANG", lang);

    // A stand-in home also stands in for zsh's start-file folder.
    EXPECT_EQ(LoginShell::environment("/bin/zsh", home(), true).value("ZDOTDIR"), home());
    SystemInfo::setAccountShell(QString());
    EXPECT_EQ(LoginShell::environment("/bin/sh", home(), false).value("SHELL"), "/bin/sh");
    EXPECT_EQ(LoginShell::arguments("echo"), (QStringList{"-l", "-i", "-c", "echo"}));
}

} // namespace
