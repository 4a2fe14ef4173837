#include "env/DotEnv.h"
#include "env/EnvSnapshot.h"
#include "env/PathAnalysis.h"

#include <gtest/gtest.h>

namespace {

const QString kAda = QStringLiteral("/Users/ada");

TEST(PathSources, ParsesPathsFiles)
{
    const QStringList expected{QStringLiteral("/usr/local/bin"), QStringLiteral("/opt/x # y")};
    EXPECT_EQ(PathAnalysis::parsePathsFile(QStringLiteral("  /usr/local/bin  \n\n# note\n/opt/x # y\n")),
              expected);
    EXPECT_EQ(PathAnalysis::parsePathsFile(QStringLiteral("/usr/local/bin\r/opt/x # y\r")), expected);
    EXPECT_EQ(PathAnalysis::parsePathsFile(QStringLiteral("/usr/local/bin\r\n\t/opt/x # y\u2028")), expected);
}

TEST(PathSources, NormalisesEntries)
{
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral(" ~/go/bin/ "), QStringLiteral("/Users/ada/go/bin")},
        {QStringLiteral("~"), kAda},
        {QStringLiteral("/"), QStringLiteral("/")},
        {QStringLiteral("//"), QStringLiteral("/")},
        {QStringLiteral("~alice/bin"), QStringLiteral("~alice/bin")},
        {QString(), QString()},
    };
    for (const auto &[in, out] : cases)
        EXPECT_EQ(PathAnalysis::normalize(in, kAda), out) << in.toStdString();
}

TEST(PathSources, MarksMissingAndRepeatedEntries)
{
    QStringList asked;
    auto exists = [&asked](const QString &path) {
        asked.append(path);
        return path == QLatin1String("/usr/bin");
    };
    const auto items =
        PathAnalysis::items({QStringLiteral("/usr/bin"), QStringLiteral("/usr/bin/"), QStringLiteral("/nope"),
                             QStringLiteral("/System/Cryptexes/App/usr/bin"), QStringLiteral("~/bin"),
                             QStringLiteral("/Users/ada/bin/"), QString()},
                            kAda, exists);
    const QList<PathItem> expected{
        {QStringLiteral("/usr/bin"), true, false},
        {QStringLiteral("/usr/bin/"), true, true},
        {QStringLiteral("/nope"), false, false},
        {QStringLiteral("/System/Cryptexes/App/usr/bin"), true, false},
        {QStringLiteral("~/bin"), false, false},
        {QStringLiteral("/Users/ada/bin/"), false, true},
        {QString(), false, false},
    };
    EXPECT_EQ(items, expected);
    EXPECT_FALSE(asked.contains(QStringLiteral("/System/Cryptexes/App/usr/bin")));
}

TEST(PathSources, EffectiveOrderPutsTheUserFirst)
{
    const auto merged =
        PathAnalysis::effective({QStringLiteral("~/bin"), QString(), QStringLiteral("/opt/homebrew/bin")},
                                {QStringLiteral("/usr/bin"), QStringLiteral("/opt/homebrew/bin/")}, kAda);
    const QList<PathAnalysis::EffectiveEntry> expected{
        {QStringLiteral("/Users/ada/bin"), true},
        {QStringLiteral("/opt/homebrew/bin"), true},
        {QStringLiteral("/usr/bin"), false},
    };
    EXPECT_EQ(merged, expected);
}

TEST(DotEnvFiles, ParsesLines)
{
    const QString text = QStringLiteral("export A=1\n"
                                        "B = two words # note\n"
                                        "C='x # y'\n"
                                        "D=\"a\\nb\"\n"
                                        "E=\"say \\\"hi\\\"\"\n"
                                        "F=a#b\n"
                                        "G=\"abc\" # note\n"
                                        "H='\n"
                                        "I=\"\"\n"
                                        "J=1\n"
                                        "HOME=/x\n1X=y\nmy-var=z\nnothing here\n=v\n"
                                        "PATH=/a:/b\n"
                                        "J=2\r\n"
                                        "  # comment\n"
                                        "K=\"tail\\\\\\\"\n");
    const QList<std::pair<QString, QString>> expected{
        {QStringLiteral("A"), QStringLiteral("1")},
        {QStringLiteral("B"), QStringLiteral("two words")},
        {QStringLiteral("C"), QStringLiteral("x # y")},
        {QStringLiteral("D"), QStringLiteral("a\nb")},
        {QStringLiteral("E"), QStringLiteral("say \"hi\"")},
        {QStringLiteral("F"), QStringLiteral("a#b")},
        {QStringLiteral("G"), QStringLiteral("\"abc\"")},
        {QStringLiteral("H"), QStringLiteral("'")},
        {QStringLiteral("I"), QString()},
        {QStringLiteral("J"), QStringLiteral("2")},
        {QStringLiteral("PATH"), QStringLiteral("/a:/b")},
        {QStringLiteral("K"), QStringLiteral("tail\\")}, // a trailing lone backslash is dropped
    };
    QList<std::pair<QString, QString>> got;
    for (const EnvVar &v : DotEnv::parse(text))
        got.append({v.name, v.value});
    EXPECT_EQ(got, expected);
    EXPECT_TRUE(DotEnv::parse(QStringLiteral("# only\n\n")).isEmpty());
}

TEST(DotEnvFiles, EmitsAndReadsBack)
{
    EnvConfig config;
    config.vars = {EnvVar(QStringLiteral("K"), QStringLiteral("a b")),
                   EnvVar(QStringLiteral("L"), QStringLiteral("/usr/local/lib:dev-1.2+x,z%")),
                   EnvVar(QStringLiteral("M"), QStringLiteral("Müller")),
                   EnvVar(QStringLiteral("N"), QStringLiteral("line\nbreak \"q\" back\\slash\ttab $HOME")),
                   EnvVar(QStringLiteral("O"), QString())};
    config.path = {QStringLiteral("~/bin"), QStringLiteral("/opt/x")};
    const QString text = DotEnv::emit(config);
    EXPECT_EQ(text, QStringLiteral("# Tessaran ortam değişkenleri\n"
                                   "K=\"a b\"\n"
                                   "L=/usr/local/lib:dev-1.2+x,z%\n"
                                   "M=Müller\n"
                                   "N=\"line\\nbreak \\\"q\\\" back\\\\slash\ttab $HOME\"\n"
                                   "O=\"\"\n"
                                   "PATH=\"~/bin:/opt/x\"\n"));
    const QList<EnvVar> back = DotEnv::parse(text);
    ASSERT_EQ(back.size(), 6);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(back[i].name, config.vars[i].name);
        EXPECT_EQ(back[i].value, config.vars[i].value);
    }
}

// Every value comes back exactly, and none of them can start a line of its own: each break the
// reader splits lines at is written escaped.
TEST(DotEnvFiles, EveryValueRoundTripsWithoutInventingVariables)
{
    const QStringList values{
        QStringLiteral("a\rINVENTED=1"),
        QStringLiteral("crlf\r\nINVENTED=2"),
        QStringLiteral("nl\nINVENTED=3\n"),
        QStringLiteral("a") + QChar(0x2028) + QStringLiteral("INVENTED=4"),
        QStringLiteral("b") + QChar(0x2029) + QStringLiteral("INVENTED=5"),
        QStringLiteral("v") + QChar(0x0B) + QStringLiteral("f") + QChar(0x0C) + QStringLiteral("n") + QChar(0x85),
        QStringLiteral("nbsp") + QChar(0xA0) + QStringLiteral("end") + QChar(0xA0),
        QStringLiteral("  spaces and\ttabs\t "),
        QStringLiteral("literal \\r \\n \\u2028 and \\"),
        QStringLiteral("\"quoted\""),
        QStringLiteral("'single'"),
        QStringLiteral("# not a comment"),
        QStringLiteral("x #y"),
        QStringLiteral("\\u00e9 stays text"),
    };
    EnvConfig config;
    for (qsizetype i = 0; i < values.size(); ++i)
        config.vars.append(EnvVar(QStringLiteral("V%1").arg(i), values.at(i)));
    const QString text = DotEnv::emit(config);
    const QList<EnvVar> back = DotEnv::parse(text);
    ASSERT_EQ(back.size(), values.size()) << text.toStdString();
    for (qsizetype i = 0; i < values.size(); ++i) {
        EXPECT_EQ(back[i].name, config.vars[i].name);
        EXPECT_EQ(back[i].value, values.at(i)) << i;
    }
    EXPECT_EQ(PathAnalysis::splitLines(text).size(), values.size() + 1); // the heading
    EXPECT_TRUE(text.contains(QStringLiteral("V0=\"a\\rINVENTED=1\"")));
    EXPECT_TRUE(text.contains(QStringLiteral("V3=\"a\\u2028INVENTED=4\"")));
}

TEST(DotEnvFiles, MergesIntoTheDocument)
{
    EnvConfig config;
    config.vars = {EnvVar(QStringLiteral("A"), QStringLiteral("old"))};
    config.path = {QStringLiteral("/opt/x")};
    const QUuid keptId = config.vars.first().id;
    EXPECT_EQ(DotEnv::merge({EnvVar(QStringLiteral("PATH"), QStringLiteral("$PATH:/opt/x:/opt/x"))}, config),
              config);

    const EnvConfig merged =
        DotEnv::merge({EnvVar(QStringLiteral("PATH"), QStringLiteral("/opt/tool/bin:${PATH}::/opt/y:/opt/y")),
                       EnvVar(QStringLiteral("A"), QStringLiteral("new")),
                       EnvVar(QStringLiteral("B"), QStringLiteral("b"))},
                      config);
    EXPECT_EQ(merged.path, (QStringList{QStringLiteral("/opt/x"), QStringLiteral("/opt/tool/bin"),
                                        QStringLiteral("/opt/y")}));
    ASSERT_EQ(merged.vars.size(), 2);
    EXPECT_EQ(merged.vars[0].id, keptId);
    EXPECT_EQ(merged.vars[0].value, QStringLiteral("new"));
    EXPECT_EQ(merged.vars[1].name, QStringLiteral("B"));
}

TEST(LoginShellCapture, ParsesAfterTheMarker)
{
    QByteArray bytes("hello\n__TESSARAN_ENV_BEGIN__\nA=1");
    bytes.append('\0').append("B=").append('\0').append("=bad").append('\0').append("C=x=y\nz").append('\0');
    bytes.append("bad\xff").append('\0');
    const auto env = EnvSnapshot::parse(bytes);
    EXPECT_EQ(env.value(QStringLiteral("A")), QStringLiteral("1"));
    EXPECT_TRUE(env.contains(QStringLiteral("B")));
    EXPECT_EQ(env.value(QStringLiteral("B")), QString());
    EXPECT_EQ(env.value(QStringLiteral("C")), QStringLiteral("x=y\nz"));
    EXPECT_EQ(env.size(), 3);
    EXPECT_TRUE(EnvSnapshot::parse("A=1").isEmpty());
    EXPECT_TRUE(EnvSnapshot::parse("__TESSARAN_ENV_BEGIN__\nA=1").isEmpty());

    const QSet<QString> mine{QStringLiteral("PATH"), QStringLiteral("TERM")};
    EXPECT_EQ(EnvSnapshot::source(QStringLiteral("PATH"), mine), EnvSource::merged);
    EXPECT_EQ(EnvSnapshot::source(QStringLiteral("TERM"), mine), EnvSource::tessaran);
    // What the login and the session set reads "Sistem"; what the shell's files set, "Kabuk".
    for (const char *name : {"DISPLAY", "XDG_RUNTIME_DIR", "DBUS_SESSION_BUS_ADDRESS", "XDG_SESSION_TYPE",
                             "XDG_SESSION_ID", "XDG_SEAT", "XAUTHORITY", "WAYLAND_DISPLAY", "LANG", "HOME"})
        EXPECT_EQ(EnvSnapshot::source(QLatin1String(name), {}), EnvSource::system) << name;
    for (const char *name : {"EDITOR", "PWD", "SHLVL", "XDG_CONFIG_HOME", "JAVA_HOME"})
        EXPECT_EQ(EnvSnapshot::source(QLatin1String(name), {}), EnvSource::shell) << name;
    EXPECT_EQ(EnvSnapshot::source(QStringLiteral("LANG"), {QStringLiteral("LANG")}), EnvSource::tessaran);
}

} // namespace
