#include "doctor/DoctorParse.h"

#include "sdk/SdkProbe.h"

#include <gtest/gtest.h>
#include <limits>

namespace {

TEST(DoctorParseTest, ScriptIsTheRecordHelperAndFiveRecordLines)
{
    const QString &script = DoctorProbe::script();
    EXPECT_EQ(script.toUtf8().size(), 396);
    EXPECT_TRUE(script.contains(" docker podman colima "));
    EXPECT_TRUE(script.contains(" ssh-add cc make; do"));
    EXPECT_EQ(script.count('\n'), 5);
    EXPECT_TRUE(script.startsWith(
        QString(SdkProbe::recordFunction() + "\n\\__tessaran_rec '@@dr shell' \"$SHELL\"\n")));
    EXPECT_TRUE(script.endsWith("; done"));
}

TEST(DoctorParseTest, ProbeOutput)
{
    using R = DoctorProbe::Result;
    const auto with = [](auto set) {
        R r;
        set(r);
        return r;
    };
    const struct
    {
        QString output;
        R result;
    } cases[] = {
        {"Welcome!\n@@dr shell /bin/zsh\n", with([](R &r) { r.shell = "/bin/zsh"; })},
        {"  @@dr shell /bin/bash\n", R()},
        {"@@drshell /bin/bash\n@@cmd node /x\n", R()},
        {"@@dr path /usr/bin::/bin:\n", with([](R &r) {
             r.path = {"/usr/bin", "/bin"};
         })},
        {"@@dr path\n", R()},
        {"@@dr tool brew\n@@dr tool git git\n", R()},
        {"@@dr tool brew /opt/homebrew/bin/brew\n",
         with([](R &r) { r.tools.insert("brew", "/opt/homebrew/bin/brew"); })},
        {"@@dr shell   \n", R()},
        {"@@dr shell /bin/zsh\n@@dr shell\n", R()},
        {"@@dr ulimit 256\r\n@@dr omz /u/.oh-my-zsh\r\n@@dr other x\r\n", with([](R &r) {
             r.ulimit = "256";
             r.ohMyZsh = "/u/.oh-my-zsh";
         })},
        {"banner without break@@dr ulimit 1\nx\r\n@@dr tool gpg /a/gpg\n@@dr tool gpg /b/gpg",
         with([](R &r) { r.tools.insert("gpg", "/b/gpg"); })},
        // A record ends only at a line feed: no other break in a value starts one.
        {"@@dr tool gpg /a/gpg\r@@dr tool git /x\u2028@@dr shell /y\n", with([](R &r) {
             r.tools.insert("gpg", QString::fromUtf8("/a/gpg\r@@dr tool git /x\u2028@@dr shell /y"));
         })},
        {"@@dr path /a\\n@@dr tool git /x:/b\\\\c\n", with([](R &r) {
             r.path = {"/a\n@@dr tool git /x", "/b\\c"};
         })},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DoctorParse::probe(c.output), c.result) << qPrintable(c.output);
}

TEST(DoctorParseTest, ToolOutputs)
{
    using M = DoctorMaxfiles;
    EXPECT_EQ(DoctorParse::maxfiles("\tmaxfiles    256            unlimited\n"),
              (M{256, std::nullopt, true}));
    EXPECT_EQ(DoctorParse::maxfiles("x\n\tmaxfiles\t10240\t20480\n"), (M{10240, 20480, false}));
    EXPECT_EQ(DoctorParse::maxfiles("maxproc 1 2\n"), std::nullopt);
    EXPECT_EQ(DoctorParse::maxfiles("maxfiles 256\nmaxfiles abc 9\n"), (M{std::nullopt, 9, false}));

    constexpr qint64 unlimited = std::numeric_limits<qint64>::max();
    const std::pair<std::optional<QString>, std::optional<qint64>> limits[] = {
        {" 10240\n", 10240},
        {"unlimited", unlimited},
        {"abc", std::nullopt},
        {"", std::nullopt},
        {std::nullopt, std::nullopt},
        {"99999999999999999999", std::nullopt},
        {"+5", 5}};
    for (const auto &[text, value] : limits)
        EXPECT_EQ(DoctorParse::ulimit(text), value) << qPrintable(text.value_or("(none)"));

    EXPECT_EQ(DoctorParse::nonBlankLines("a\n \n\t\nb\r\nc"), 3);
    EXPECT_EQ(DoctorParse::nonBlankLines(""), 0);
    EXPECT_EQ(DoctorParse::brewDoctorWarnings(
                  "Warning: Some installed formulae are deprecated.\nPlease note Warning: "
                  "x\nWarning:  two  \n"),
              QStringList({"Some installed formulae are deprecated.", "two"}));

    EXPECT_EQ(DoctorParse::gitVersion(" git version 2.39.3 (Apple Git-146)\n"), "2.39.3 (Apple Git-146)");
    EXPECT_EQ(DoctorParse::gitVersion("git 2"), std::nullopt);
    EXPECT_EQ(DoctorParse::xcrunVersion("xcrun version 70..."), "70");
    EXPECT_EQ(DoctorParse::xcrunVersion("xcrun 70"), std::nullopt);

    const std::pair<QString, std::optional<QString>> keys[] = {
        {"  ssh-ed25519 AAAA me", "Ed25519"},
        {"ssh-rsa AAAA", "RSA"},
        {"ecdsa-sha2-nistp384 AAAA", "ECDSA"},
        {"sk-ssh-ed25519@openssh.com AAAA", "Ed25519-SK (donanım)"},
        {"sk-ecdsa-sha2-nistp256@openssh.com AAAA", "ECDSA-SK (donanım)"},
        {"ssh-dss AAAA", "DSA"},
        {"-----BEGIN OPENSSH PRIVATE KEY-----", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto &[text, type] : keys)
        EXPECT_EQ(DoctorParse::sshKeyType(text), type) << qPrintable(text);

    EXPECT_EQ(DoctorParse::sshAgentKeyCount(1, "The agent has no identities."), 0);
    EXPECT_EQ(DoctorParse::sshAgentKeyCount(0, "256 SHA256:a x (ED25519)\n\n3072 SHA256:b y (RSA)\n"), 2);
    EXPECT_EQ(DoctorParse::sshAgentKeyCount(2, ""), std::nullopt);
}

TEST(DoctorParseTest, VersionFromALanguageLine)
{
    const std::pair<std::optional<QString>, std::optional<QString>> cases[] = {
        {std::nullopt, std::nullopt},
        {"openjdk version \"21.0.2\" 2024-01-16", "21.0.2"},
        {"v20.11.0", "20.11.0"},
        {"go version go1.22.1 darwin/arm64", "1.22.1"},
        {"ruby 3.3.0 (2023-12-25 revision 5124f9ac75) [arm64-darwin23]", "3.3.0"},
        {"Python 3.12.1", "3.12.1"},
        {"say \"hi 1.2", "1.2"},
        {"abc", std::nullopt},
        {"version 7", std::nullopt},
    };
    for (const auto &[line, version] : cases)
        EXPECT_EQ(DoctorParse::version(line), version) << qPrintable(line.value_or("(none)"));
}

} // namespace
