#include "taskmanager/StartupRules.h"

#include <gtest/gtest.h>

namespace {

constexpr quint64 MB = 1048576;

TEST(StartupRulesTest, ImpactFromStateFlagsAndMeasurements)
{
    using S = StartupState;
    using I = StartupImpact;
    const StartupMetrics none;
    const struct
    {
        const char *name;
        StartupState state;
        bool runAtLoad;
        bool keepAlive;
        StartupMetrics metrics;
        StartupImpact impact;
    } cases[] = {
        {"off whatever its flags", S::off, true, true, {}, I::none},
        {"disabled with heavy measurements", S::disabled, false, false, {300 * MB, 1000.0, 100.0}, I::none},
        {"loaded keeps the base rating", S::loaded, false, false, {900 * MB, 1000.0, 100.0}, I::low},
        {"loaded, both flags", S::loaded, true, true, {}, I::medium},
        {"running without measurements", S::running, false, false, none, I::low},
        {"running without measurements, both flags", S::running, true, true, none, I::medium},
        {"exactly 300 MB", S::running, false, false, {300 * MB, {}, {}}, I::high},
        {"just under 300 MB", S::running, false, false, {300 * MB - 1, {}, {}}, I::medium},
        {"exactly 60 MB", S::running, false, false, {60 * MB, {}, {}}, I::medium},
        {"under 60 MB", S::running, false, false, {60 * MB - 1, {}, {}}, I::low},
        {"5 % CPU", S::running, false, false, {{}, 5.0, 100.0}, I::high},
        {"1 % CPU", S::running, false, false, {{}, 1.0, 100.0}, I::medium},
        {"uptime of exactly 30 s: memory alone", S::running, false, false, {MB, 30.0, 30.0}, I::low},
        {"CPU without uptime", S::running, false, false, {{}, 100.0, {}}, I::low},
    };
    for (const auto &c : cases)
        EXPECT_EQ(StartupImpactEstimate::impact(c.state, c.runAtLoad, c.keepAlive, c.metrics), c.impact) << c.name;
}

TEST(StartupRulesTest, DetailMemoryAndPercentTexts)
{
    EXPECT_EQ(StartupImpactEstimate::detail({}, false, false), "Tahmini");
    EXPECT_EQ(StartupImpactEstimate::detail({120 * MB, 6.0, 60.0}, true, true),
              "Tahmini: bellek 120 MB, ortalama işlemci %10, oturum açılınca başlar, sürekli çalışır");
    EXPECT_EQ(StartupImpactEstimate::detail({{}, 30.0, 30.0}, false, true), "Tahmini: sürekli çalışır");

    const struct
    {
        double units;
        const char *text;
    } memory[] = {{999.6, "1000 MB"}, {999.4, "999 MB"}, {1000, "1,0 GB"}, {1536, "1,5 GB"}, {0, "0 MB"}};
    for (const auto &c : memory)
        EXPECT_EQ(StartupImpactEstimate::memoryText(quint64(c.units * MB)), QString::fromUtf8(c.text)) << c.units;

    const struct
    {
        double percent;
        const char *text;
    } percents[] = {{9.96, "%10,0"}, {12.4, "%12"}, {0.25, "%0,2"}, {3.14159, "%3,1"}};
    for (const auto &c : percents)
        EXPECT_EQ(StartupImpactEstimate::percentText(c.percent), QString::fromUtf8(c.text)) << c.percent;
}

TEST(StartupRulesTest, CommandLinesTheirTextAndSuccess)
{
    const auto off = StartupCommands::disable("com.acme.sync", 501);
    EXPECT_EQ(off, (QList<QStringList>{{"/bin/launchctl", "disable", "gui/501/com.acme.sync"},
                                       {"/bin/launchctl", "bootout", "gui/501/com.acme.sync"}}));
    EXPECT_EQ(StartupCommands::describe(off),
              "launchctl disable gui/501/com.acme.sync\nlaunchctl bootout gui/501/com.acme.sync");
    const auto on = StartupCommands::enable("com.acme.sync", "/Users/ayşe/My Agents/a.plist", 501);
    EXPECT_EQ(on[1], (QStringList{"/bin/launchctl", "bootstrap", "gui/501", "/Users/ayşe/My Agents/a.plist"}));
    EXPECT_EQ(StartupCommands::describe(on), "launchctl enable gui/501/com.acme.sync\n"
                                             "launchctl bootstrap gui/501 '/Users/ayşe/My Agents/a.plist'");
    EXPECT_EQ(StartupCommands::describe({{"/usr/local/bin/launchctl", "it's"}, {}}), "launchctl 'it'\\''s'\n");

    const QStringList disable = off[0], bootout = off[1], enable = on[0], bootstrap = on[1];
    const struct
    {
        QStringList line;
        int status;
        bool ok;
    } cases[] = {
        {disable, 0, true},    {disable, 3, false},   {enable, 1, false},    {bootout, 3, true},
        {bootout, 113, true},  {bootout, 5, false},   {bootstrap, 17, true}, {bootstrap, 37, true},
        {bootstrap, 1, false}, {{"x"}, 3, false},     {{}, 0, true},
        // 5 is a generic failure: the store decides by asking the domain afterwards.
        {bootstrap, 5, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(StartupCommands::succeeded(c.line, c.status), c.ok) << c.line.join(' ').toStdString() << c.status;
    EXPECT_TRUE(StartupCommands::isGenericBootstrapFailure(bootstrap, 5));
    EXPECT_FALSE(StartupCommands::isGenericBootstrapFailure(bootout, 5));
    EXPECT_FALSE(StartupCommands::isGenericBootstrapFailure(bootstrap, 37));
}

TEST(StartupRulesTest, OnlyPlainLabelsMakeATarget)
{
    for (const QString &ok : {QString("com.acme.sync"), QString("a"), QString("com.acme..x"), QString("ağ.ayşe")})
        EXPECT_TRUE(StartupCommands::labelUsable(ok)) << ok.toStdString();
    const QStringList bad{"",
                          "com.x/../../system/com.victim",
                          "a b",
                          "a\tb",
                          "a\nb",
                          "a\rb",
                          QString("a") + QChar(0x7F),
                          QString("a") + QChar(0x1B) + "b",
                          QString("a") + QChar(0x2028),
                          QString("a") + QChar(0x202E) + "b"};
    for (const QString &label : bad) {
        EXPECT_FALSE(StartupCommands::labelUsable(label)) << label.toStdString();
        EXPECT_TRUE(StartupCommands::disable(label, 501).isEmpty());
        EXPECT_TRUE(StartupCommands::enable(label, "/p.plist", 501).isEmpty());
    }
}

TEST(StartupRulesTest, FriendlyNames)
{
    const struct
    {
        const char *label;
        const char *name;
    } cases[] = {
        {"com.acme.Sync.Agent", "Sync Agent"},  {"org.acme", "org acme"},
        {"homebrew.mxcl.postgresql", "homebrew mxcl postgresql"}, {"dev..tool..x", "x"},
        {"io.x.y", "y"},                        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(StartupFormat::friendlyName(c.label), QString::fromUtf8(c.name)) << c.label;
}

} // namespace
