#include "TempHome.h"
#include "platform/LoginShell.h"
#include "sdk/SdkProbe.h"
#include "sdk/SdkStore.h"

#include <QFile>
#include <QStandardPaths>

namespace {

// The probe script as the store starts it (same arguments and environment), run by the real
// shells over fake commands. The home's profile leaves only the fake folder on PATH, as a version
// manager would put its own folder first, and its rc files alias "v", as many users do.
class SdkProbeShellTest : public TempHomeTest
{
protected:
    QString tools() const { return scratch() + "/fake tools"; } // a blank: paths must stay one word

    void SetUp() override
    {
        TempHomeTest::SetUp();
        // The version texts as the real commands print them; java writes to standard error.
        writeScript(tools() + "/java", "echo 'openjdk version \"21.0.2\" 2024-01-16' >&2\n"
                                       "echo 'OpenJDK Runtime Environment (build 21.0.2+13)' >&2\n");
        writeScript(tools() + "/node", "[ \"$*\" = --version ] && echo v20.11.0 || echo \"wrong: $*\"\n");
        // Text the probe must pass through untouched: printf directives, "$", quotes, backslash.
        writeScript(tools() + "/python3", "printf '%s\\n' 'Python 3.12.1 %d \\t $HOME \"q\" '\\''s'\n");
        writeScript(tools() + "/go", "echo 'go: cannot find GOROOT directory: /nowhere' >&2\nexit 2\n");
        writeScript(tools() + "/dotnet", "exit 1\n"); // fails without a word
        // ruby is missing. The script's one helper command comes from the system.
        const QString head = QStandardPaths::findExecutable(QStringLiteral("head"));
        ASSERT_FALSE(head.isEmpty());
        ASSERT_TRUE(QFile::link(head, tools() + "/head"));

        const QByteArray profile = "export PATH='" + tools().toUtf8() + "'\nexport JAVA_HOME='/opt/j dk'\n";
        const QByteArray alias = "alias v='echo hijacked'\n";
        writeFile(home() + "/.zprofile", profile);
        writeFile(home() + "/.zshrc", alias);
        writeFile(home() + "/.bash_profile", profile + alias);
    }
};

TEST_F(SdkProbeShellTest, RealZshAndBashOutputParses)
{
    SdkProbe::Result expected;
    const auto active = [&](SdkLanguage lang, const char *command, std::optional<QString> line) {
        expected.active[lang] = SdkActive{tools() + '/' + QLatin1String(command), line};
    };
    active(SdkLanguage::java, "java", QStringLiteral("openjdk version \"21.0.2\" 2024-01-16"));
    active(SdkLanguage::node, "node", QStringLiteral("v20.11.0"));
    active(SdkLanguage::python, "python3", QStringLiteral("Python 3.12.1 %d \\t $HOME \"q\" 's"));
    active(SdkLanguage::go, "go", QStringLiteral("go: cannot find GOROOT directory: /nowhere"));
    active(SdkLanguage::dotnet, "dotnet", std::nullopt);
    expected.active[SdkLanguage::ruby] = SdkActive{};
    expected.javaHome = QStringLiteral("/opt/j dk");

    for (const char *name : {"zsh", "bash"}) {
        SCOPED_TRACE(name);
        const QString shell = QStandardPaths::findExecutable(QLatin1String(name));
        ASSERT_FALSE(shell.isEmpty()) << "scripts/setup-deps.sh installs it";
        for (bool dryRun : {false, true}) {
            // A generous limit: under a loaded parallel run a login shell can be slow to start.
            const SdkStore::Capture run =
                SdkStore::capture(shell, LoginShell::arguments(SdkProbe::script()),
                                  LoginShell::environment(shell, home(), dryRun), home(), 60);
            ASSERT_TRUE(run.started);
            ASSERT_FALSE(run.timedOut);
            const QString output = QString::fromUtf8(run.output);
            EXPECT_FALSE(output.contains("hijacked")) << qPrintable(output);
            EXPECT_FALSE(output.contains("wrong:")) << qPrintable(output);
            const SdkProbe::Result result = SdkProbe::parse(output);
            EXPECT_EQ(result, expected) << qPrintable(output);
        }
    }
}

} // namespace
