// The environment programs started from the desktop get, and "--env-print" of the built program.
#include "env/SessionEnv.h"

#include "TempHome.h"
#include "env/EnvPrint.h"
#include "env/EnvScript.h"
#include "platform/FileSystem.h"

#include <QFile>
#include <QFileInfo>
#include <QDir>
#include <QProcess>
#include <QStandardPaths>

namespace {

TEST(SessionEnvTest, ExpansionAndFileLines)
{
    const QMap<QString, QString> known{{"A", "x"}, {"EMPTY", ""}, {"P", "/usr/bin:/bin"}};
    const struct
    {
        QString value;
        QString expected;
    } cases[] = {
        {"$A/y", "x/y"},           {"${A}y", "xy"},          {"$Ay", ""}, // the name runs on
        {"${MISSING}-", "-"},      {"${EMPTY:-d}", "d"},     {"${A:-d}", "x"},
        {"${A:+alt $A}", "alt x"}, {"${EMPTY:+alt}", ""},    {"${P}:/opt/bin", "/usr/bin:/bin:/opt/bin"},
        {"cost \\$5", "cost $5"},  {"$1 $ end", "$1 $ end"}, {"${unfinished", "${unfinished"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SessionEnv::expand(c.value, known), c.expected) << qPrintable(c.value);

    QMap<QString, QString> env{{"PATH", "/usr/bin"}};
    SessionEnv::apply("# comment\n; also\n\n  EDITOR = vim \nPATH=$HOME/bin:${PATH}\n"
                      "Q=\"two words $EDITOR\"\nS='$EDITOR'\n1BAD=x\nexport X=1\nno equals\n=v\n",
                      env);
    EXPECT_EQ(env,
              (QMap<QString, QString>{
                  {"PATH", "/bin:/usr/bin"}, {"EDITOR", "vim"}, {"Q", "two words vim"}, {"S", "$EDITOR"}}));

    EXPECT_EQ(
        SessionEnv::parseShowEnvironment("HOME=/home/a\nMSG=$'a b\\nc\\'d'\nnot a line\nLANG=C.UTF-8\n"),
        (QMap<QString, QString>{{"HOME", "/home/a"}, {"MSG", "a b\nc'd"}, {"LANG", "C.UTF-8"}}));
    EXPECT_EQ(EnvPrint::variableLines({{"B", "1\n2\t3\\"}, {"A", ""}}),
              (QStringList{"A=", "B=1\\n2\\t3\\\\"}));
    EXPECT_EQ(EnvPrint::systemLines({{"/usr/bin", "/etc/login.defs"}, {"/opt/a\tb", "/etc/profile"}}),
              (QStringList{"/usr/bin\t/etc/login.defs", "/opt/a\\tb\t/etc/profile"}));
}

// The user's files in name order; a manager that answers gives the running values, and names only
// the files set since are added.
TEST_F(TempHomeTest, SessionEnvReadsFilesAndTheManager)
{
    const QString folder = home() + "/.config/environment.d";
    writeFile(folder + "/60-b.conf", "EDITOR=nano\nLATE=$EDITOR-$MANAGED\n");
    writeFile(folder + "/10-a.conf", "EDITOR=vim\nMYBIN=$HOME/bin\n");
    writeFile(folder + "/readme.txt", "IGNORED=1\n");
    QDir().mkpath(folder + "/dir.conf");

    const SessionEnv::Reading alone = SessionEnv::read(home(), scratch() + "/no-systemctl", 5);
    EXPECT_FALSE(alone.managerAnswered);
    EXPECT_EQ(alone.variables,
              (QMap<QString, QString>{{"EDITOR", "nano"}, {"MYBIN", home() + "/bin"}, {"LATE", "nano-"}}));

    const QString systemctl = writeScript(scratch() + "/systemctl",
                                          "[ \"$*\" = '--user show-environment' ] || exit 9\n"
                                          "printf 'HOME=/h\\nEDITOR=vim\\nMANAGED=yes\\nMYBIN=/h/bin\\n'\n");
    const SessionEnv::Reading managed = SessionEnv::read(home(), systemctl, 5);
    EXPECT_TRUE(managed.managerAnswered);
    EXPECT_EQ(managed.variables, (QMap<QString, QString>{{"HOME", "/h"},
                                                         {"EDITOR", "vim"},
                                                         {"MANAGED", "yes"},
                                                         {"MYBIN", "/h/bin"},
                                                         {"LATE", "nano-yes"}}));

    // A manager that fails counts as none.
    EXPECT_FALSE(
        SessionEnv::read(home(), writeScript(scratch() + "/failing", "exit 1\n"), 5).managerAnswered);
}

// Without a manager a file's "$PATH" is the session's PATH, never nothing: no empty element (the
// current folder) lands in what programs get; a PATH no file changes is not listed. (Before:
// "PATH=/opt/tool/bin:".)
TEST_F(TempHomeTest, SessionEnvExtendsTheSessionsPath)
{
    writeFile(home() + "/.config/environment.d/50-path.conf", "PATH=/opt/tool/bin:$PATH\n");
    const SessionEnv::Reading alone = SessionEnv::read(home(), scratch() + "/no-systemctl", 5);
    const QString path = alone.variables.value("PATH");
    EXPECT_EQ(path, "/opt/tool/bin:" + qEnvironmentVariable("PATH"));
    EXPECT_FALSE(path.endsWith(':') || path.contains("::")) << path.toStdString();

    QFile::remove(home() + "/.config/environment.d/50-path.conf");
    EXPECT_FALSE(SessionEnv::read(home(), scratch() + "/no-systemctl", 5).variables.contains("PATH"));
}

// Without a manager the files are read as its generator reads them: the system's folders too, a
// name in an earlier folder hiding the same name further down (a link to /dev/null hides it too).
TEST_F(TempHomeTest, SessionEnvReadsTheSystemFoldersAsTheGenerator)
{
    const QString mine = home() + "/.config/environment.d";
    writeFile(mine + "/10-mine.conf", "SHARED=mine\nMINE=$SHARED\n");
    writeFile(root() + "/etc/environment.d/20-site.conf", "SITE=etc\nSHARED=etc-$MINE\n");
    writeFile(root() + "/usr/lib/environment.d/20-site.conf", "SITE=hidden\n");
    writeFile(root() + "/usr/lib/environment.d/30-vendor.conf", "VENDOR=usr-lib\n");
    writeFile(root() + "/usr/lib/environment.d/99-environment.conf", "MASKED=1\n");
    QDir().mkpath(mine);
    ASSERT_TRUE(QFile::link("/dev/null", mine + "/99-environment.conf"));
    const SessionEnv::Reading alone = SessionEnv::read(home(), scratch() + "/no-systemctl", 5);
    EXPECT_EQ(alone.variables, (QMap<QString, QString>{{"SHARED", "etc-mine"},
                                                       {"MINE", "mine"},
                                                       {"SITE", "etc"},
                                                       {"VENDOR", "usr-lib"}}));

    // The judge: systemd's own generator over this machine's folders and the same user files.
    const QString generator = "/usr/lib/systemd/user-environment-generators/30-systemd-environment-d-generator";
    if (!QFileInfo(generator).isExecutable())
        GTEST_SKIP() << "systemd's environment generator is needed for the judge";
    QFile::remove(mine + "/99-environment.conf");
    FileSystem::setSystemRoot({});
    QProcess run;
    QProcessEnvironment env;
    env.insert("HOME", home());
    env.insert("XDG_CONFIG_HOME", home() + "/.config");
    env.insert("PATH", qEnvironmentVariable("PATH"));
    run.setProcessEnvironment(env);
    run.start(generator, {});
    ASSERT_TRUE(run.waitForFinished(30000));
    QMap<QString, QString> expected;
    SessionEnv::apply(QString::fromUtf8(run.readAllStandardOutput()), expected);
    EXPECT_EQ(SessionEnv::read(home(), scratch() + "/no-systemctl", 5).variables, expected);
}

// The document as environment.d lines: read back the way the user manager reads them, every
// written value is the document's; what the format would change is left out and named.
TEST(SessionEnvTest, EnvironmentConfReadsBackAsTheDocument)
{
    EnvConfig config;
    config.vars = {
        EnvVar("EDITOR", "vim"),  EnvVar("SPACED", "  two words "), EnvVar("QUOTED", "\"q\" and 'single'"),
        EnvVar("EMPTY", ""),      EnvVar("INNER", "it's"),          EnvVar("SECRET", "pa$$word"),
        EnvVar("WIN", "C:\\dir"), EnvVar("MULTI", "a\nb"),          EnvVar("1BAD", "x")};
    config.path = {"~/bin", "/opt/a:b", "/opt/$x", "~/bin", ""};
    const EnvScript::EnvironmentConf conf = EnvScript::environmentConf(config, "/home/u");
    EXPECT_EQ(conf.leftOut,
              (QStringList{"EMPTY", "SECRET", "WIN", "MULTI", "1BAD", "PATH: /opt/a:b", "PATH: /opt/$x"}));
    EXPECT_TRUE(conf.text.startsWith("# Tessaran")) << qPrintable(conf.text);
    QMap<QString, QString> env{{"PATH", "/usr/bin:/bin"}};
    SessionEnv::apply(conf.text, env);
    EXPECT_EQ(env, (QMap<QString, QString>{{"PATH", "/home/u/bin:/usr/bin:/bin"},
                                           {"EDITOR", "vim"},
                                           {"SPACED", "  two words "},
                                           {"QUOTED", "\"q\" and 'single'"},
                                           {"INNER", "it's"}}));
    EXPECT_TRUE(conf.text.contains("\nINNER=\"it's\"\n")) << qPrintable(conf.text);
    EXPECT_FALSE(conf.text.contains("EMPTY")) << qPrintable(conf.text);

    // An empty value, quoted or not, is refused there: what an earlier file set stays.
    QMap<QString, QString> kept{{"A", "1"}, {"B", "2"}, {"C", "3"}};
    SessionEnv::apply("A=\nB=\"\"\nC=''\nD=  \n", kept);
    EXPECT_EQ(kept, (QMap<QString, QString>{{"A", "1"}, {"B", "2"}, {"C", "3"}}));
}

// The built program prints each view and ends without a window.
TEST_F(TempHomeTest, EnvPrintOfTheBuiltProgram)
{
    const QString fixture = scratch() + "/ev";
    for (const char *name : {"/.zshrc", "/.bash_profile", "/.profile"})
        writeFile(fixture + name, "export TESSARAN_PRINT_PROBE='a b'\n");
    writeFile(home() + "/.config/environment.d/50-x.conf", "FROM_FILE=${HOME}/x\n");
    const QString systemctl = writeScript(scratch() + "/systemctl", "printf 'HOME=/h\\nMANAGED=1\\n'\n");

    const ProgramRun system = runApplication({"--env-print", "system"});
    EXPECT_EQ(system.status, 0) << qPrintable(system.errors);
    ASSERT_FALSE(system.lines.isEmpty());
    QStringList folders;
    for (const QString &line : system.lines) {
        const QStringList fields = line.split('\t');
        ASSERT_EQ(fields.size(), 2) << qPrintable(line);
        EXPECT_TRUE(fields.at(0).startsWith('/')) << qPrintable(line);
        EXPECT_TRUE(fields.at(1).startsWith("/etc/")) << qPrintable(line);
        folders << fields.at(0);
    }
    EXPECT_TRUE(folders.contains("/usr/bin")) << qPrintable(system.lines.join('\n'));

    const ProgramRun current = runApplication({"--env-home", fixture, "--env-print", "current"});
    EXPECT_EQ(current.status, 0) << qPrintable(current.errors);
    EXPECT_TRUE(current.lines.contains("TESSARAN_PRINT_PROBE=a b")) << qPrintable(current.lines.join('\n'));
    EXPECT_TRUE(current.lines.contains("HOME=" + fixture));

    const ProgramRun apps = runApplication({"--tool-path", "systemctl=" + systemctl, "--env-print", "apps"});
    EXPECT_EQ(apps.status, 0) << qPrintable(apps.errors);
    EXPECT_EQ(apps.lines, (QStringList{"FROM_FILE=/h/x", "HOME=/h", "MANAGED=1"}));

    const ProgramRun wrong = runApplication({"--env-print", "launchd"});
    EXPECT_EQ(wrong.status, 2);
    EXPECT_TRUE(wrong.lines.isEmpty());
    EXPECT_TRUE(wrong.errors.contains("geçersiz değer: --env-print launchd — --env-print system|current|apps"))
        << qPrintable(wrong.errors);
}

} // namespace
