#include "sdk/SdkDefault.h"
#include "sdk/SdkInstall.h"
#include "sdk/SdkProbe.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

SdkInstall sdkInstall(SdkLanguage lang, const QString &version, SdkTool tool, const QString &home,
                      const QString &bin, std::optional<QString> toolName = std::nullopt,
                      const QString &vendor = "V")
{
    return SdkInstall{lang, version, vendor, tool, home, bin, toolName};
}

TEST(SdkVersion, PartsNewerAndJavaMajor)
{
    const struct
    {
        QString text;
        QList<qint64> parts;
    } parts[] = {{"21.0.1+12", {21, 0, 1, 12}},
                 {"1.2.3.4.5", {1, 2, 3, 4}},
                 {"3.13.0a1", {3, 13, 0, 1}},
                 {"temurin-21", {21}},
                 {"vabc", {}},
                 {"", {}},
                 {"go1.22.3", {1, 22, 3}},
                 {"v20.11.0", {20, 11, 0}}};
    for (const auto &c : parts)
        EXPECT_EQ(SdkVersion::parts(c.text), c.parts) << qPrintable(c.text);

    EXPECT_TRUE(SdkVersion::isNewer("21.0", "21"));
    EXPECT_FALSE(SdkVersion::isNewer("21", "21.0"));
    EXPECT_TRUE(SdkVersion::isNewer("1.2.3.4.6", "1.2.3.4.5"));
    EXPECT_FALSE(SdkVersion::isNewer("21.0.1", "21.0.1"));
    EXPECT_TRUE(SdkVersion::isNewer("v21.0.1", "21.0.1"));
    EXPECT_FALSE(SdkVersion::isNewer("21.0.1", "v21.0.1"));

    for (const auto &[text, major] : {std::pair{"21.0.1", "21"},
                                      {"17", "17"},
                                      {"1", "1"},
                                      {"1.8", "8"},
                                      {"1.8.0_392", "8"},
                                      {"abc", "abc"}})
        EXPECT_EQ(SdkVersion::javaMajor(text), major) << text;

    QList<SdkInstall> list{sdkInstall(SdkLanguage::java, "17.0.9", SdkTool::homebrew, "/a", "/a/bin"),
                           sdkInstall(SdkLanguage::java, "21.0.1", SdkTool::jvm, "/b", "/b/bin"),
                           sdkInstall(SdkLanguage::java, "21.0.1", SdkTool::homebrew, "/c", "/c/bin")};
    std::stable_sort(list.begin(), list.end(), [](const auto &a, const auto &b) { return a.precedes(b); });
    EXPECT_EQ(list.at(0).home, "/c");
    EXPECT_EQ(list.at(1).home, "/b");
    EXPECT_EQ(list.at(2).home, "/a");

    EXPECT_EQ(SdkLanguages::fromCommand("dotnet"), SdkLanguage::dotnet);
    EXPECT_EQ(SdkLanguages::fromCommand("python"), std::nullopt);
    EXPECT_EQ(SdkLanguages::fromCommand("python3"), SdkLanguage::python);
    EXPECT_EQ(SdkTools::fromRawValue("homebrew"), std::nullopt);
    EXPECT_EQ(SdkTools::fromRawValue("~/sdk"), SdkTool::goSdk);
}

TEST(SdkDefault, CurrentAndApplying)
{
    const QString home = "/Users/u";
    const QList<SdkInstall> java{
        sdkInstall(SdkLanguage::java, "21", SdkTool::sdkman, "/Users/u/.sdkman/candidates/java/21",
                   "/Users/u/.sdkman/candidates/java/21/bin"),
        sdkInstall(SdkLanguage::java, "17", SdkTool::homebrew, "/opt/homebrew/opt/openjdk@17/home",
                   "/opt/homebrew/opt/openjdk@17/home/bin")};
    EnvConfig config;
    config.vars = {EnvVar("JAVA_HOME", "/elsewhere/jdk"), EnvVar("OTHER", "x")};
    config.path = {"/usr/local/tools", "~/.sdkman/candidates/java/21/bin/"};
    EXPECT_EQ(SdkDefault::current(SdkLanguage::java, java, config, home)->version,
              "21"); // falls through to PATH

    EnvConfig set = SdkDefault::applying(java.at(1), SdkLanguage::java, java, config, home);
    ASSERT_EQ(set.vars.size(), 2);
    EXPECT_EQ(set.vars.at(0).name, "JAVA_HOME");
    EXPECT_EQ(set.vars.at(0).value, "/opt/homebrew/opt/openjdk@17/home");
    EXPECT_EQ(set.vars.at(1).name, "OTHER");
    EXPECT_EQ(set.path, (QStringList{"/opt/homebrew/opt/openjdk@17/home/bin", "/usr/local/tools"}));
    EXPECT_EQ(SdkDefault::current(SdkLanguage::java, java, set, home)->version, "17");

    EnvConfig tilde = config;
    tilde.vars = {EnvVar("JAVA_HOME", "~/.sdkman/candidates/java/21"), EnvVar("JAVA_HOME", "/unscanned")};
    const EnvConfig cleared = SdkDefault::applying(std::nullopt, SdkLanguage::java, java, tilde, home);
    ASSERT_EQ(cleared.vars.size(), 1);
    EXPECT_EQ(cleared.vars.at(0).value, "/unscanned");
    EXPECT_EQ(cleared.path, QStringList{"/usr/local/tools"});

    const SdkInstall homeBin = sdkInstall(SdkLanguage::node, "20", SdkTool::nvm, "/Users/u", "/Users/u");
    EXPECT_EQ(SdkDefault::applying(homeBin, SdkLanguage::node, {homeBin}, EnvConfig(), home).path,
              QStringList{"~"});
    const SdkInstall inHome =
        sdkInstall(SdkLanguage::node, "20", SdkTool::nvm, "/Users/u/.nvm/v20", "/Users/u/.nvm/v20/bin");
    EXPECT_EQ(SdkDefault::applying(inHome, SdkLanguage::node, {inHome}, EnvConfig(), home).path,
              QStringList{"~/.nvm/v20/bin"});
    const SdkInstall sibling =
        sdkInstall(SdkLanguage::node, "20", SdkTool::nvm, "/Users/u2/n", "/Users/u2/n/bin");
    EXPECT_EQ(SdkDefault::applying(sibling, SdkLanguage::node, {sibling}, EnvConfig(), home).path,
              QStringList{"/Users/u2/n/bin"});
    EXPECT_EQ(SdkDefault::current(SdkLanguage::node, {inHome}, EnvConfig(), home), std::nullopt);
}

TEST(SdkDefault, CommandsAndVersionFiles)
{
    const struct
    {
        SdkInstall install;
        std::optional<QString> command;
    } cases[] = {
        {sdkInstall(SdkLanguage::java, "21", SdkTool::homebrew, "/h", "/b", QString("openjdk@21")),
         "brew link --overwrite --force openjdk@21"},
        {sdkInstall(SdkLanguage::java, "21", SdkTool::homebrew, "/h", "/b", QString("openjdk")),
         std::nullopt},
        {sdkInstall(SdkLanguage::java, "21", SdkTool::homebrew, "/h", "/b"), std::nullopt},
        {sdkInstall(SdkLanguage::java, "21.0.2", SdkTool::sdkman, "/h", "/b"), "sdk default java 21.0.2"},
        {sdkInstall(SdkLanguage::java, "21", SdkTool::sdkman, "/h", "/b", QString("21-tem")),
         "sdk default java 21-tem"},
        {sdkInstall(SdkLanguage::node, "20.11.0", SdkTool::volta, "/h", "/b"), "volta install node@20.11.0"},
        {sdkInstall(SdkLanguage::go, "1.22", SdkTool::mise, "/h", "/b"), "mise use -g go@1.22"},
        {sdkInstall(SdkLanguage::node, "20", SdkTool::asdf, "/h", "/b"), "asdf set --home nodejs 20"},
        {sdkInstall(SdkLanguage::python, "3.12; rm -rf ~", SdkTool::pyenv, "/h", "/b"),
         "pyenv global '3.12; rm -rf ~'"},
        {sdkInstall(SdkLanguage::go, "1.21", SdkTool::goSdk, "/h", "/b"), std::nullopt},
        // The distribution's JDK: the system's java is chosen through its alternatives.
        {sdkInstall(SdkLanguage::java, "17.0.9", SdkTool::package, "/usr/lib/jvm/java-17-openjdk-amd64",
                    "/usr/lib/jvm/java-17-openjdk-amd64/bin", QString("openjdk-17-jdk-headless")),
         "sudo update-alternatives --set java /usr/lib/jvm/java-17-openjdk-amd64/bin/java"},
        {sdkInstall(SdkLanguage::node, "18.19.0", SdkTool::package, "/usr", "/usr/bin", QString("nodejs")),
         std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SdkDefault::command(c.install), c.command) << qPrintable(c.command.value_or("-"));
    EXPECT_EQ(SdkDefault::commandLead(cases[3].install), QStringLiteral("Ya da SDKMAN! ile:"));
    EXPECT_EQ(SdkDefault::commandLead(cases[10].install),
              QStringLiteral("Ya da tüm sistem için (yönetici):"));

    EXPECT_EQ(SdkDefault::versionFile(sdkInstall(SdkLanguage::java, "1.8.0_392", SdkTool::jvm, "/h", "/b")),
              (std::pair<QString, QString>{".java-version", "8\n"}));
    EXPECT_EQ(
        SdkDefault::versionFile(sdkInstall(SdkLanguage::node, "20.11.0", SdkTool::nvm, "/h", "/b")).first,
        ".nvmrc");
    const auto json =
        SdkDefault::versionFile(sdkInstall(SdkLanguage::dotnet, "8.0.100", SdkTool::official, "/h", "/b"));
    EXPECT_EQ(json.first, "global.json");
    EXPECT_EQ(json.second.size(), 71 + 7);
    EXPECT_TRUE(json.second.startsWith("{\n  \"sdk\": {\n    \"version\": \"8.0.100\",\n"));
    const auto quoted =
        SdkDefault::versionFile(sdkInstall(SdkLanguage::dotnet, "8\"x", SdkTool::official, "/h", "/b"));
    EXPECT_TRUE(quoted.second.contains("\"8\\\"x\"")) << qPrintable(quoted.second);
}

// "Üzerine Yaz" on an existing global.json: only sdk.version changes, every other byte stays.
TEST(SdkDefault, GlobalJsonKeepsTheRestOfTheDocument)
{
    struct Case
    {
        const char *name;
        QByteArray before;
        std::optional<QByteArray> after;
    };
    const Case cases[] = {
        {"version replaced, the rest kept byte for byte",
         "{\n  \"sdk\" : {\"rollForward\": \"disable\",  \"version\":\"6.0.100\", \"allowPrerelease\": false},\n"
         "  \"msbuild-sdks\": {\"My.Sdk\": \"1.0.0\"}\n}\n",
         "{\n  \"sdk\" : {\"rollForward\": \"disable\",  \"version\":\"8.0.100\", \"allowPrerelease\": false},\n"
         "  \"msbuild-sdks\": {\"My.Sdk\": \"1.0.0\"}\n}\n"},
        {"no version in sdk", "{\"sdk\": {\"rollForward\": \"major\"}}",
         "{\"sdk\": {\"version\": \"8.0.100\", \"rollForward\": \"major\"}}"},
        {"empty sdk", "{\"sdk\": {}, \"x\": 1}", "{\"sdk\": { \"version\": \"8.0.100\" }, \"x\": 1}"},
        {"no sdk", "{\"msbuild-sdks\": {\"version\": \"1\"}}",
         "{\n  \"sdk\": {\n    \"version\": \"8.0.100\"\n  },\"msbuild-sdks\": {\"version\": \"1\"}}"},
        {"empty object", " {  } \n", " {\n  \"sdk\": {\n    \"version\": \"8.0.100\"\n  }\n} \n"},
        {"sdk not an object", "{\"sdk\": \"6.0\"}", "{\"sdk\": { \"version\": \"8.0.100\" }}"},
        {"escaped key and strings with braces", "{\"s\\u0064k\": {\"v\": \"}{\\\"\", \"version\": null}}",
         "{\"s\\u0064k\": {\"v\": \"}{\\\"\", \"version\": \"8.0.100\"}}"},
        {"byte order mark", "\xEF\xBB\xBF{\"sdk\": {\"version\": \"1\"}}", "\xEF\xBB\xBF{\"sdk\": {\"version\": \"8.0.100\"}}"},
        {"not JSON", "sdk=8", std::nullopt},
        {"comments are not JSON here", "{ // pinned\n \"sdk\": {\"version\": \"1\"} }", std::nullopt},
        {"an array", "[1]", std::nullopt},
        {"empty", "", std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SdkDefault::withSdkVersion(c.before, QStringLiteral("8.0.100")), c.after);
    }
}

TEST(SdkProbe, ParseAndMatch)
{
    EXPECT_EQ(SdkProbe::script().toUtf8().size(), 1316);
    EXPECT_EQ(SdkProbe::script().count('\n'), 10);
    EXPECT_TRUE(SdkProbe::script().startsWith(QString(SdkProbe::recordFunction() + QLatin1Char('\n'))));
    const auto r =
        SdkProbe::parse("noise\n@@cmd python3 /opt/homebrew/bin/python3\n@@cmd python /usr/bin/python\n"
                        "@@cmd go \n@@ver go \n @@cmd node /x\r\n@@env JAVA_HOME  /a b  \n@@env java_home \n"
                        "@@ver node v20.1.0\n@@cmd\n");
    EXPECT_EQ(r.active.value(SdkLanguage::python).path, "/opt/homebrew/bin/python3");
    EXPECT_TRUE(r.active.contains(SdkLanguage::go));
    EXPECT_EQ(r.active.value(SdkLanguage::go).path, std::nullopt);
    EXPECT_EQ(r.active.value(SdkLanguage::go).versionLine, std::nullopt);
    EXPECT_EQ(r.active.value(SdkLanguage::node).path, std::nullopt);
    EXPECT_EQ(r.active.value(SdkLanguage::node).versionLine, "v20.1.0");
    EXPECT_EQ(r.javaHome, "/a b");
    EXPECT_EQ(r.javaHomeDefault, std::nullopt);
    EXPECT_EQ(SdkProbe::parse("nothing"), SdkProbe::Result());

    const auto resolve = [](const QString &p) {
        return p == "/usr/local/bin/node" ? QString("/opt/node/20/bin/node") : p;
    };
    const QList<SdkInstall> node{
        sdkInstall(SdkLanguage::node, "18", SdkTool::nvm, "/opt/node/18", "/opt/node/18/bin"),
        sdkInstall(SdkLanguage::node, "20", SdkTool::nvm, "/opt/node/20", "/opt/node/20/bin"),
        sdkInstall(SdkLanguage::node, "21", SdkTool::nvm, "/x/21", "/usr/local/bin")};
    SdkProbe::Result result;
    result.active[SdkLanguage::node].path = "/usr/local/bin/node";
    EXPECT_EQ(SdkProbe::activeInstall(SdkLanguage::node, result, node, resolve)->version, "20");
    EXPECT_EQ(SdkProbe::activeInstall(SdkLanguage::node, result, node.mid(2), resolve)->version,
              "21"); // second pass
    EXPECT_EQ(SdkProbe::activeInstall(SdkLanguage::node, result, {}, resolve), std::nullopt);

    const QList<SdkInstall> java{sdkInstall(SdkLanguage::java, "21", SdkTool::jvm, "/jdk/21", "/jdk/21/bin")};
    SdkProbe::Result j;
    j.active[SdkLanguage::java].path = "/usr/bin/java";
    EXPECT_EQ(SdkProbe::activeInstall(SdkLanguage::java, j, java, resolve), std::nullopt);
    j.javaHomeDefault = "/jdk/21";
    EXPECT_EQ(SdkProbe::activeInstall(SdkLanguage::java, j, java, resolve)->version, "21");
    j.active[SdkLanguage::java].path = "/jdk/21/bin/java";
    j.javaHomeDefault.reset();
    EXPECT_EQ(SdkProbe::activeInstall(SdkLanguage::java, j, java, resolve)->version, "21");
}

// The distribution's Pythons share /usr/bin; the command the shell runs is the install (it used to
// match the newest one in the folder, whatever python3 pointed at).
TEST(SdkProbe, CommandsSharingAFolderMatchTheOneThatRuns)
{
    const auto resolve = [](const QString &p) {
        return p == "/usr/bin/python3" ? QString("/usr/bin/python3.11") : p;
    };
    const QList<SdkInstall> python{
        sdkInstall(SdkLanguage::python, "3.12.3", SdkTool::package, "/usr/bin/python3.12", "/usr/bin"),
        sdkInstall(SdkLanguage::python, "3.11.2", SdkTool::package, "/usr/bin/python3.11", "/usr/bin")};
    SdkProbe::Result result;
    result.active[SdkLanguage::python].path = "/usr/bin/python3";
    EXPECT_EQ(SdkProbe::activeInstall(SdkLanguage::python, result, python, resolve)->version, "3.11.2");
    result.active[SdkLanguage::python].path = "/usr/bin/python3.12";
    EXPECT_EQ(SdkProbe::activeInstall(SdkLanguage::python, result, python, resolve)->version, "3.12.3");
}

} // namespace

// Where there is no developer-tools switch, the system's python3 is a real one and is asked for
// its version (it used to show as "?"). Judged by running the script in the real bash.
TEST(SdkProbe, SystemPythonIsAskedWhereNoSwitchExists)
{
    if (!QFileInfo::exists(QStringLiteral("/usr/bin/python3")) || QFileInfo::exists(QStringLiteral("/usr/bin/xcode-select")) ||
        !QFileInfo::exists(QStringLiteral("/bin/bash")))
        GTEST_SKIP() << "needs /usr/bin/python3 and bash, and no xcode-select";
    QProcess shell;
    QProcessEnvironment env;
    env.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
    env.insert(QStringLiteral("HOME"), QDir::tempPath());
    shell.setProcessEnvironment(env);
    shell.start(QStringLiteral("/bin/bash"), {QStringLiteral("-c"), SdkProbe::script()});
    ASSERT_TRUE(shell.waitForFinished(30000));
    const SdkProbe::Result result = SdkProbe::parse(QString::fromUtf8(shell.readAllStandardOutput()));
    ASSERT_TRUE(result.active.contains(SdkLanguage::python));
    EXPECT_EQ(result.active.value(SdkLanguage::python).path, QStringLiteral("/usr/bin/python3"));
    EXPECT_TRUE(result.active.value(SdkLanguage::python).versionLine.value_or(QString()).startsWith(QStringLiteral("Python 3")));
}
