#include "env/EnvConfig.h"
#include "env/EnvName.h"

#include <gtest/gtest.h>

namespace {

TEST(EnvDocument, ReadsLenientlyButRefusesBadContents)
{
    struct Case
    {
        const char *json;
        bool readable;
        bool bash;
        bool launchAgent;
    };
    const Case cases[] = {
        {"{}", true, false, true},
        {R"({"bash": true})", true, true, true},
        {R"({"launchAgent": null, "vars": null, "path": null})", true, false, true},
        {R"({"launchAgent": false, "other": 5})", true, false, false},
        {R"({"vars": [{"name": "A", "value": "1"}]})", false, false, true},
        {R"({"vars": [{"id": "nope", "name": "A", "value": "1"}]})", false, false, true},
        {R"({"vars": [{"id": "{6F9619FF-8B86-D011-B42D-00C04FC964FF}", "name": "A", "value": "1"}]})", false,
         false, true},
        {R"({"vars": [{"id": "6F9619FF-8B86-D011-B42D-00C04FC964FF", "name": "A", "value": 1}]})", false,
         false, true},
        {R"({"bash": "yes"})", false, false, true},
        {R"({"path": ["/a", 3]})", false, false, true},
        {R"({"path": "/a"})", false, false, true},
        {"[]", false, false, true},
        {"{", false, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.json);
        QString why;
        const auto config = EnvConfig::fromJson(c.json, &why);
        ASSERT_EQ(config.has_value(), c.readable);
        if (!c.readable) {
            EXPECT_FALSE(why.isEmpty());
            continue;
        }
        EXPECT_EQ(config->bash, c.bash);
        EXPECT_EQ(config->launchAgent, c.launchAgent);
    }
}

TEST(EnvDocument, SurvivesSaveAndLoadWithItsIds)
{
    EnvConfig config;
    config.vars = {EnvVar(QStringLiteral("EDITOR"), QStringLiteral("vim")),
                   EnvVar(QStringLiteral("MSG"), QStringLiteral("it's \"x\"\n\tÇay $HOME `id`")),
                   EnvVar(QStringLiteral("EDITOR"), QString())};
    config.path = {QStringLiteral("~/bin"), QString(), QStringLiteral("/opt/x/")};
    config.bash = true;
    config.launchAgent = false;
    const QByteArray json = config.toJson();
    const auto back = EnvConfig::fromJson(json);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, config);
    // Stored member order follows sorted keys.
    EXPECT_LT(json.indexOf("\"bash\""), json.indexOf("\"launchAgent\""));
    EXPECT_LT(json.indexOf("\"path\""), json.indexOf("\"vars\""));
    EXPECT_LT(json.indexOf("\"id\""), json.indexOf("\"name\""));

    // Same name and value under another id is another variable.
    EnvVar twin = config.vars.first();
    twin.id = QUuid::createUuid();
    EXPECT_NE(twin, config.vars.first());
}

TEST(EnvDocument, PathsHangFromTheHomeFolder)
{
    const EnvPaths paths(QStringLiteral("/Users/ada"));
    EXPECT_EQ(paths.scriptFile(), QStringLiteral("/Users/ada/.config/tessaran/env.sh"));
    EXPECT_EQ(paths.configFile(), QStringLiteral("/Users/ada/.config/tessaran/env.json"));
    EXPECT_EQ(paths.agentPlist(),
              QStringLiteral("/Users/ada/Library/LaunchAgents/com.zelvantoria.quorrendel.env.plist"));
    EXPECT_EQ(paths.legacyAgentPlist(),
              QStringLiteral("/Users/ada/Library/LaunchAgents/com.tessaran.env.plist"));
    EXPECT_EQ(paths.zprofile(), QStringLiteral("/Users/ada/.zprofile"));
    EXPECT_EQ(paths.bashProfile(), QStringLiteral("/Users/ada/.bash_profile"));
    EXPECT_EQ(envSourceFromString(QStringLiteral("Birleşik")), EnvSource::merged);
    EXPECT_FALSE(envSourceFromString(QStringLiteral("Other")));
}

TEST(EnvNames, ValidateGivesTheFirstFailingRule)
{
    const QString letterFirst = QStringLiteral("Ad bir harf ya da _ ile başlamalı.");
    const QString asciiOnly =
        QStringLiteral("Yalnız İngilizce harf, rakam ve _ kullanılabilir (boşluk, tire, Türkçe harf olmaz).");
    struct Case
    {
        QString name;
        QStringList existing;
        std::optional<QString> message;
    };
    const QList<Case> cases{
        {QString(), {}, QStringLiteral("Ad boş olamaz.")},
        {QStringLiteral("1ABC"), {}, letterFirst},
        {QStringLiteral("-X"), {}, letterFirst},
        {QStringLiteral("ÇAY"), {}, letterFirst},
        {QStringLiteral("MY-VAR"), {}, asciiOnly},
        {QStringLiteral("MY VAR"), {}, asciiOnly},
        {QStringLiteral("AĞ"), {}, asciiOnly},
        {QStringLiteral("PATH"), {}, QStringLiteral("PATH için PATH düzenleyicisini kullan.")},
        {QStringLiteral("_"),
         {},
         QStringLiteral("_ sistem tarafından yönetilir; değiştirmek kabuğu bozabilir.")},
        {QStringLiteral("ZDOTDIR"),
         {},
         QStringLiteral("ZDOTDIR sistem tarafından yönetilir; değiştirmek kabuğu bozabilir.")},
        {QStringLiteral("GOPATH"), {}, std::nullopt},
        {QStringLiteral("GOPATH"), {QStringLiteral("GOPATH")}, QStringLiteral("GOPATH zaten tanımlı.")},
        {QStringLiteral("GOPATH"), {QStringLiteral("gopath")}, std::nullopt},
        {QStringLiteral("path"), {}, std::nullopt},
        {QStringLiteral("_private"), {}, std::nullopt},
        {QStringLiteral("a1"), {}, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        EXPECT_EQ(EnvName::validate(c.name, c.existing), c.message);
    }
    EXPECT_EQ(EnvName::valueProblem(QStringLiteral("a") + QChar(0)),
              QStringLiteral("Değer NUL karakteri içeremez."));
    EXPECT_FALSE(EnvName::valueProblem(QStringLiteral("a\nb")));
}

TEST(EnvNames, QuotingMakesOneLiteralWord)
{
    const QString home = QStringLiteral("\"$HOME\"");
    const std::pair<QString, QString> quoted[] = {
        {QStringLiteral("it's"), QStringLiteral("'it'\\''s'")},
        {QString(), QStringLiteral("''")},
        {QStringLiteral("abc"), QStringLiteral("'abc'")},
    };
    for (const auto &[in, out] : quoted)
        EXPECT_EQ(ShellQuote::quote(in), out);
    const std::pair<QString, QString> words[] = {
        {QStringLiteral("~"), home},
        {QStringLiteral("~/go/bin"), home + QStringLiteral("'/go/bin'")},
        {QStringLiteral("/opt/homebrew/bin"), QStringLiteral("'/opt/homebrew/bin'")},
        {QStringLiteral("~alice/bin"), QStringLiteral("'~alice/bin'")},
    };
    for (const auto &[in, out] : words)
        EXPECT_EQ(ShellQuote::pathWord(in), out);
}

} // namespace
