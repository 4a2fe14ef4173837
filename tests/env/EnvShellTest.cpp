// env.sh, the profile block and the session commands' script judged by the real bash, zsh and sh.
#include "TempHome.h"
#include "env/EnvScript.h"
#include "env/EnvStore.h"
#include "platform/FileSystem.h"
#include "platform/SystemInfo.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>

namespace {

struct ShellRun
{
    QByteArray out;
    int status = -1;
};

ShellRun envShellRun(const QString &program, const QStringList &arguments, const QString &home,
                     const QStringList &extraEnvironment = {})
{
    QProcess process;
    QStringList environment{QStringLiteral("PATH=/usr/bin:/bin"), QStringLiteral("HOME=") + home,
                            QStringLiteral("LANG=C.UTF-8")};
    environment += extraEnvironment;
    process.setEnvironment(environment);
    process.setWorkingDirectory(home);
    process.start(program, arguments);
    process.closeWriteChannel();
    if (!process.waitForFinished(20000))
        process.kill();
    return {process.readAllStandardOutput(), process.exitCode()};
}

QMap<QByteArray, QByteArray> envShellParseNul(const QByteArray &bytes)
{
    QMap<QByteArray, QByteArray> env;
    for (const QByteArray &piece : bytes.split('\0')) {
        const qsizetype eq = piece.indexOf('=');
        if (eq > 0)
            env.insert(piece.left(eq), piece.mid(eq + 1));
    }
    return env;
}

// How each shell sources a file without reading the user's own start-up files.
QStringList envShellSourceArgs(const QString &shell, const QString &script)
{
    const QString command = QStringLiteral(". \"$1\"; env -0");
    if (shell.endsWith(QLatin1String("zsh")))
        return {QStringLiteral("-f"), QStringLiteral("-c"), command, QStringLiteral("zsh"), script};
    return {QStringLiteral("--noprofile"), QStringLiteral("--norc"),
            QStringLiteral("-c"),          command,
            QStringLiteral("bash"),        script};
}

class EnvShellTest : public TempHomeTest
{
protected:
    const QStringList shells{QStringLiteral("/bin/bash"), QStringLiteral("/bin/zsh")};

    void SetUp() override
    {
        TempHomeTest::SetUp();
        for (const QString &shell : shells)
            ASSERT_TRUE(QFile::exists(shell)) << shell.toStdString() << " is needed (scripts/setup-deps.sh)";
    }
};

TEST_F(EnvShellTest, ValuesComeBackByteForByteAndNothingRuns)
{
    const QString marker = scratch() + QStringLiteral("/ran");
    const QList<std::pair<QString, QString>> values{
        {QStringLiteral("QUOTES"), QStringLiteral("it's \"double\" ''")},
        {QStringLiteral("DOLLAR"),
         QStringLiteral("$HOME ${HOME} $1 $$ $(touch ") + marker + QStringLiteral(")")},
        {QStringLiteral("TICKS"), QStringLiteral("`touch ") + marker + QStringLiteral("`")},
        {QStringLiteral("BACKSLASH"), QStringLiteral("a\\b\\\\c\\n\\")},
        {QStringLiteral("MULTILINE"), QStringLiteral("one\ntwo\n")},
        {QStringLiteral("TABS"), QStringLiteral("\ta\t")},
        {QStringLiteral("UNICODE"), QStringLiteral("Çay ığüşö — 猫 🐈")},
        {QStringLiteral("GLOB"), QStringLiteral("* ? [a] ~ !! %s")},
        {QStringLiteral("EMPTY"), QString()},
        {QStringLiteral("PATH"), QStringLiteral("/evil")},
        {QStringLiteral("HOME"), QStringLiteral("/evil")},
        {QStringLiteral("2X"), QStringLiteral("skipped")},
    };
    EnvConfig config;
    for (const auto &[name, value] : values)
        config.vars.append(EnvVar(name, value));
    const QString script =
        writeFile(scratch() + QStringLiteral("/env.sh"), EnvScript::envSh(config).toUtf8());

    for (const QString &shell : shells) {
        SCOPED_TRACE(shell.toStdString());
        const ShellRun run = envShellRun(shell, envShellSourceArgs(shell, script), home());
        ASSERT_EQ(run.status, 0);
        const auto env = envShellParseNul(run.out);
        for (const auto &[name, value] : values.mid(0, 9))
            EXPECT_EQ(env.value(name.toUtf8()), value.toUtf8()) << name.toStdString();
        EXPECT_EQ(env.value("PATH"), QByteArray("/usr/bin:/bin"));
        EXPECT_EQ(env.value("HOME"), home().toUtf8());
        EXPECT_FALSE(env.contains("2X"));
        EXPECT_FALSE(QFile::exists(marker));
    }
}

TEST_F(EnvShellTest, PathBlockPutsTheUserFirstAndAddsNothingTheSecondTime)
{
    EnvConfig config;
    config.path = {QStringLiteral("~/bin"),          QStringLiteral("/opt/my tools"),
                   QStringLiteral("/usr/bin"),       QStringLiteral("/opt/$HOME`x`"),
                   QStringLiteral("/opt/my tools/"), QStringLiteral("~")};
    const QString script =
        writeFile(scratch() + QStringLiteral("/env.sh"), EnvScript::envSh(config).toUtf8());
    const QByteArray expected =
        home().toUtf8() + "/bin:/opt/my tools:/opt/$HOME`x`:" + home().toUtf8() + ":/usr/bin:/bin";
    for (const QString &shell : shells) {
        SCOPED_TRACE(shell.toStdString());
        QStringList twice = envShellSourceArgs(shell, script);
        twice[twice.size() - 3] = QStringLiteral(". \"$1\"; . \"$1\"; env -0");
        for (const QStringList &args : {envShellSourceArgs(shell, script), twice}) {
            const ShellRun run = envShellRun(shell, args, home());
            ASSERT_EQ(run.status, 0);
            const auto env = envShellParseNul(run.out);
            EXPECT_EQ(env.value("PATH"), expected);
            EXPECT_FALSE(env.contains("__tessaran_p"));
        }
    }
}

TEST_F(EnvShellTest, LinkedLoginShellsSeeTheVariables)
{
    EnvStore store(home(), true);
    store.update([](EnvConfig &c) {
        c.vars.append(EnvVar(QStringLiteral("TESSARAN_PROBE"), QStringLiteral("a b'c")));
        c.path.append(QStringLiteral("~/tools"));
        c.bash = true;
    });
    writeFile(home() + QStringLiteral("/.zprofile"), "export BEFORE=1\n");
    store.linkToShell();
    ASSERT_TRUE(store.zshLinked());
    ASSERT_TRUE(store.bashLinked());
    const QString probe = QStringLiteral("printf '%s|%s|%s' \"$TESSARAN_PROBE\" \"$BEFORE\" \"${PATH%%:*}\"");
    const QByteArray zsh =
        envShellRun(QStringLiteral("/bin/zsh"), {QStringLiteral("-l"), QStringLiteral("-c"), probe}, home(),
                    {QStringLiteral("ZDOTDIR=") + home()})
            .out;
    EXPECT_EQ(zsh, "a b'c|1|" + home().toUtf8() + "/tools");
    const QByteArray bash =
        envShellRun(QStringLiteral("/bin/bash"), {QStringLiteral("-l"), QStringLiteral("-c"), probe}, home())
            .out;
    EXPECT_EQ(bash, "a b'c||" + home().toUtf8() + "/tools");
}

// What a new terminal's login shell of the account prints, with nothing inherited but HOME (and
// ZDOTDIR, so zsh reads the fixture's files).
QByteArray envShellLoginSees(const QString &shell, const QString &home, const QString &command)
{
    QStringList args{QStringLiteral("-i"), QStringLiteral("HOME=") + home};
    if (shell.endsWith(QLatin1String("zsh")))
        args.append(QStringLiteral("ZDOTDIR=") + home);
    args += {shell, QStringLiteral("-l"), QStringLiteral("-c"), command};
    return envShellRun(QStringLiteral("/usr/bin/env"), args, home).out.trimmed();
}

// The link goes where the account's own shell reads it, whatever start files the home already has,
// and never hides one the user relies on: bash reads only the first of ~/.bash_profile,
// ~/.bash_login and ~/.profile.
TEST_F(EnvShellTest, LinkGoesWhereTheAccountsOwnShellReadsIt)
{
    const QByteArray own = "export OWN=from-own-file\n";
    const QByteArray onlyBlock = "\n" + EnvScript::block().toUtf8() + "\n";
    struct Case
    {
        const char *shell;
        QList<std::pair<const char *, QByteArray>> files; // what the home holds before linking
        bool alsoOther;
        const char *blockIn;  // the files that then hold the block, blank-separated
        const char *untouched; // files that must keep their bytes
        const char *absent;    // files that must not exist afterwards
    };
    const QList<Case> cases{
        {"/bin/bash", {}, false, ".profile .bashrc", "", ".bash_profile .zprofile"},
        {"/bin/bash", {{".profile", own}, {".bashrc", "alias ll='ls -l'\n"}}, false, ".profile .bashrc", "",
         ".bash_profile"},
        {"/bin/bash", {{".bash_login", own}, {".profile", "export NOT_READ=1\n"}}, false, ".bash_login .bashrc",
         ".profile", ".bash_profile"},
        {"/bin/bash", {{".bash_profile", own}, {".profile", "export NOT_READ=1\n"}}, false,
         ".bash_profile .bashrc", ".profile", ""},
        // An earlier version's ~/.bash_profile that holds only the block hid ~/.profile: set aside.
        {"/bin/bash", {{".bash_profile", onlyBlock}, {".profile", own}}, false, ".profile .bashrc", "",
         ".bash_profile"},
        {"/bin/bash", {{".profile", own}}, true, ".profile .bashrc .zprofile", "", ".bash_profile"},
        {"/bin/zsh", {{".zprofile", own}}, false, ".zprofile", "", ".bash_profile .profile .bashrc"},
        {"/bin/zsh", {{".zprofile", own}}, true, ".zprofile .profile .bashrc", "", ".bash_profile"},
        {"/bin/dash", {{".profile", own}}, false, ".profile", "", ".bash_profile .zprofile .bashrc"},
    };
    for (const Case &c : cases) {
        const QString shell = QString::fromUtf8(c.shell);
        SCOPED_TRACE(QString(shell + QStringLiteral(" ") + QString::fromUtf8(c.blockIn)).toStdString());
        if (!QFile::exists(shell))
            continue;
        QDir(home()).removeRecursively();
        QDir().mkpath(home());
        for (const auto &[name, bytes] : c.files)
            writeFile(home() + u'/' + QString::fromUtf8(name), bytes);
        SystemInfo::setAccountShell(shell);
        EnvStore store(home(), true);
        // Each rewrite its own second, so no backup name is taken twice.
        store.setClock([tick = 0]() mutable { return QDateTime(QDate(2026, 3, 7), QTime(9, 0)).addSecs(tick++); });
        store.update([&c](EnvConfig &config) {
            config.vars = {EnvVar(QStringLiteral("TESSARAN_PROBE"), QStringLiteral("linked"))};
            config.bash = c.alsoOther;
        });
        store.linkToShell();
        EXPECT_TRUE(store.shellLinked()) << qPrintable(store.message().value_or(QString()));
        for (const QString &name : QString::fromUtf8(c.blockIn).split(u' ', Qt::SkipEmptyParts)) {
            QFile file(home() + u'/' + name);
            EXPECT_TRUE(file.open(QIODevice::ReadOnly) && EnvScript::hasBlock(QString::fromUtf8(file.readAll())))
                << qPrintable(name);
        }
        for (const QString &name : QString::fromUtf8(c.untouched).split(u' ', Qt::SkipEmptyParts))
            for (const auto &[before, bytes] : c.files)
                if (name == QString::fromUtf8(before)) {
                    QFile file(home() + u'/' + name);
                    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
                    EXPECT_EQ(file.readAll(), bytes) << qPrintable(name);
                }
        for (const QString &name : QString::fromUtf8(c.absent).split(u' ', Qt::SkipEmptyParts))
            EXPECT_FALSE(QFileInfo::exists(home() + u'/' + name)) << qPrintable(name);

        // The judges: the account's login shell, and bash's as well where the switch covers it.
        const QString probe = QStringLiteral("printf '%s|%s' \"$TESSARAN_PROBE\" \"$OWN\"");
        const QByteArray ownSeen = c.files.isEmpty() ? "" : "from-own-file";
        EXPECT_EQ(envShellLoginSees(shell, home(), probe), "linked|" + ownSeen);
        if (c.alsoOther) {
            const QString other = shell.endsWith(QLatin1String("bash")) ? QStringLiteral("/bin/zsh")
                                                                        : QStringLiteral("/bin/bash");
            if (QFile::exists(other)) {
                EXPECT_EQ(envShellLoginSees(other, home(), probe).split('|').value(0), "linked");
            }
        }

        // Unlinking takes the block out of every file and leaves the user's own lines.
        store.unlinkFromShell();
        EXPECT_FALSE(store.shellLinked());
        for (const QString &file : EnvPaths(home()).shellFiles()) {
            QFile f(file);
            if (f.open(QIODevice::ReadOnly)) {
                EXPECT_EQ(EnvScript::blockState(QString::fromUtf8(f.readAll())), EnvScript::BlockState::none)
                    << qPrintable(file);
            }
        }
        EXPECT_EQ(envShellLoginSees(shell, home(), probe), "|" + ownSeen);
    }
}

// A bash account linked by an earlier version, which made ~/.bash_profile with only the block:
// unlinking sets that file aside, so bash reads ~/.profile again.
TEST_F(EnvShellTest, UnlinkingGivesBashItsProfileBack)
{
    if (!QFile::exists(QStringLiteral("/bin/bash")))
        GTEST_SKIP() << "bash is needed";
    SystemInfo::setAccountShell(QStringLiteral("/bin/bash"));
    writeFile(home() + QStringLiteral("/.bash_profile"), EnvScript::block().toUtf8() + "\n");
    writeFile(home() + QStringLiteral("/.profile"), "export OWN=from-own-file\n");
    EnvStore store(home(), true);
    EXPECT_EQ(envShellLoginSees(QStringLiteral("/bin/bash"), home(), QStringLiteral("echo \"[$OWN]\"")), "[]");
    store.unlinkFromShell();
    EXPECT_FALSE(QFileInfo::exists(home() + QStringLiteral("/.bash_profile")));
    EXPECT_EQ(QDir(home()).entryList({QStringLiteral(".bash_profile.tessaran-bak-*")}, QDir::Hidden | QDir::Files).size(), 1);
    EXPECT_EQ(envShellLoginSees(QStringLiteral("/bin/bash"), home(), QStringLiteral("echo \"[$OWN]\"")),
              "[from-own-file]");
}

TEST_F(EnvShellTest, SessionScriptPassesEveryValueAsOneArgument)
{
    const QString log = scratch() + QStringLiteral("/args");
    const QString fake =
        writeScript(scratch() + QStringLiteral("/fake systemctl"),
                    "for a in \"$@\"; do printf '%s\\0' \"$a\" >> '" + log.toUtf8() + "'; done\n");
    EnvConfig config;
    config.vars = {EnvVar(QStringLiteral("A"), QStringLiteral("it's `x` \"q\" ;&| *")),
                   EnvVar(QStringLiteral("B"), QString())};
    config.path = {QStringLiteral("~/bin")};
    QList<EnvScript::Command> commands =
        EnvScript::sessionCommands(config, QStringLiteral("/home/ada"), QStringLiteral("/usr/bin"));
    ASSERT_EQ(commands.size(), 3);
    commands.prepend(EnvScript::unsetCommands({QStringLiteral("OLD")}, {}).first());
    for (EnvScript::Command &c : commands)
        c.first() = fake;
    const ShellRun run = envShellRun(QStringLiteral("/bin/sh"),
                                     {QStringLiteral("-c"), EnvScript::commandScript(commands)}, home());
    ASSERT_EQ(run.status, 0);
    QFile file(log);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QList<QByteArray> got = file.readAll().split('\0');
    got.removeLast();
    QList<QByteArray> expected;
    for (const EnvScript::Command &c : commands)
        for (const QString &word : c.mid(1))
            expected.append(word.toUtf8());
    EXPECT_EQ(got, expected);
}

} // namespace
