// The checks' probe and the SDK probe as a real shell prints them: a value holding a line feed
// (a folder name in PATH, a forged JAVA_HOME) stays one value and never starts a record.
#include "TempHome.h"
#include "app/CommandRunner.h"
#include "doctor/DoctorParse.h"
#include "sdk/SdkProbe.h"

#include <gtest/gtest.h>

TEST_F(TempHomeTest, ProbeValuesCannotForgeRecordsInBashOrZsh)
{
    const QString forgedPath = QStringLiteral("/usr/bin:/bin:/yok\n@@dr tool git /x\n\n@@cmd node /sahte");
    const QString forgedJava = QStringLiteral("/j\n@@env java_home /sahte\u2028@@cmd go /sahte\\n");
    const QString zsh = QStringLiteral("/o\\ne\\\\ \r");
    for (const QString &shell : {QStringLiteral("/bin/bash"), QStringLiteral("/usr/bin/zsh")}) {
        SCOPED_TRACE(shell.toStdString());
        CommandRunner::Environment environment{{QStringLiteral("HOME"), home()},
                                               {QStringLiteral("PATH"), forgedPath},
                                               {QStringLiteral("JAVA_HOME"), forgedJava},
                                               {QStringLiteral("ZSH"), zsh},
                                               {QStringLiteral("SHELL"), shell}};
        const CommandResult run = CommandRunner::run(
            shell, {QStringLiteral("-c"), DoctorProbe::script() + QLatin1Char('\n') + SdkProbe::script()},
            environment, std::nullopt, 60.0);
        ASSERT_TRUE(run.ok()) << qPrintable(run.err);

        const DoctorProbe::Result probe = DoctorParse::probe(run.out);
        EXPECT_EQ(probe.shell, shell);
        EXPECT_EQ(probe.path, (QStringList{QStringLiteral("/usr/bin"), QStringLiteral("/bin"),
                                           QStringLiteral("/yok\n@@dr tool git /x\n\n@@cmd node /sahte")}));
        EXPECT_NE(probe.tools.value(QStringLiteral("git")), QStringLiteral("/x"));
        // Trailing blanks are trimmed as before; the backslashes come back as written.
        EXPECT_EQ(probe.ohMyZsh, QStringLiteral("/o\\ne\\\\"));

        const SdkProbe::Result sdk = SdkProbe::parse(run.out);
        EXPECT_EQ(sdk.javaHome, forgedJava);
        EXPECT_EQ(sdk.javaHomeDefault, std::nullopt);
        EXPECT_NE(sdk.active.value(SdkLanguage::node).path, QStringLiteral("/sahte"));
        EXPECT_NE(sdk.active.value(SdkLanguage::go).path, QStringLiteral("/sahte"));
    }
}

TEST(ProbeFraming, RecordsEndOnlyAtALineFeedAndValuesUnescape)
{
    EXPECT_EQ(SdkProbe::records(QStringLiteral("a\r\nb\u2028c\x0b"
                                               "d\n\ne\r")),
              (QStringList{QStringLiteral("a"),
                           QStringLiteral("b\u2028c\x0b"
                                          "d"),
                           QStringLiteral("e")}));
    const struct
    {
        const char *escaped;
        const char *value;
    } rows[] = {
        {"/a\\nb", "/a\nb"}, {"\\\\n", "\\n"}, {"a\\", "a\\"}, {"\\t\\x", "\\t\\x"}, {"plain", "plain"},
    };
    for (const auto &row : rows)
        EXPECT_EQ(SdkProbe::unescape(QString::fromUtf8(row.escaped)), QString::fromUtf8(row.value))
            << row.escaped;
}
