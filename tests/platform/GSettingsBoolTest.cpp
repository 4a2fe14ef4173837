#include "platform/GSettingsBool.h"
#include "platform/ToolPaths.h"

#include "ProcessGone.h"
#include "TempHome.h"
#include "TestWait.h"

#include <QFile>
#include <QProcess>

#include <csignal>

#include <gtest/gtest.h>

namespace {

class GSettingsBoolTest : public TempHomeTest
{
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        // A key of the fixture's own schemas on the keyfile backend: the files do not settle it,
        // so the tool is asked.
        const QString compiler = TestSupport::hostProgram(QStringLiteral("glib-compile-schemas"));
        ASSERT_FALSE(compiler.isEmpty()) << "libglib2.0-bin is not installed";
        const QString schemas = scratch() + QStringLiteral("/schemas");
        writeFile(schemas + QStringLiteral("/deneme.gschema.xml"),
                  "<schemalist><schema id=\"org.example.deneme\" path=\"/org/example/deneme/\">"
                  "<key name=\"acik\" type=\"b\"><default>false</default></key></schema></schemalist>\n");
        QProcess compile;
        compile.start(compiler, {schemas});
        ASSERT_TRUE(compile.waitForFinished(30000) && compile.exitCode() == 0);
        qputenv("GSETTINGS_SCHEMA_DIR", QFile::encodeName(schemas));
        qputenv("GSETTINGS_BACKEND", "keyfile");
    }
    void TearDown() override
    {
        qunsetenv("GSETTINGS_SCHEMA_DIR");
        qunsetenv("GSETTINGS_BACKEND");
        TempHomeTest::TearDown();
    }

    // A gsettings of the test's own on its PATH, as the tool's place.
    void fakeTool(const QByteArray &body)
    {
        ToolPaths::set(QStringLiteral("gsettings"), writeScript(programs() + QStringLiteral("/gsettings"), body));
    }
};

TEST_F(GSettingsBoolTest, TheToolsAnswerIsTheValue)
{
    fakeTool("[ \"$1 $2 $3\" = 'get org.example.deneme acik' ] && echo true\n");
    EXPECT_EQ(GSettingsBool::read(QStringLiteral("org.example.deneme"), QStringLiteral("acik"), 10.0), true);
    fakeTool("echo 'No such key'\n");
    EXPECT_EQ(GSettingsBool::read(QStringLiteral("org.example.deneme"), QStringLiteral("acik"), 10.0), std::nullopt);
}

// A gsettings that hangs is no answer, and what it started ends with it: a plain child, and a
// helper that ignores TERM as a bus it launched may.
TEST_F(GSettingsBoolTest, AHungToolIsEndedWithWhatItStarted)
{
    struct Case
    {
        const char *name;
        QByteArray child;
    };
    const std::vector<Case> cases = {
        {"a sleeping child", "sleep 600"},
        {"a child that ignores TERM", "trap '' TERM; exec sleep 600"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString pidFile = scratch() + QStringLiteral("/child.pid");
        QFile::remove(pidFile);
        fakeTool("(" + c.child + ") &\necho $! > '" + QFile::encodeName(pidFile) + "'\nsleep 600\n");
        EXPECT_EQ(GSettingsBool::read(QStringLiteral("org.example.deneme"), QStringLiteral("acik"), 0.5), std::nullopt);
        QFile file(pidFile);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const pid_t child = pid_t(file.readAll().trimmed().toInt());
        ASSERT_GT(child, 0);
        EXPECT_TRUE(TestWait::untilPaused([child] { return TestSupport::processGone(child); }));
        if (!TestSupport::processGone(child))
            ::kill(child, SIGKILL); // the fault: nothing of a test outlives it
    }
}

// The tool's words and nothing else: GVariant writes booleans in lower case only.
TEST(GSettingsBoolParseTest, OnlyTheToolsWordsAreBooleans)
{
    const std::vector<std::pair<QString, std::optional<bool>>> cases = {
        {QStringLiteral("true"), true},    {QStringLiteral("false\n"), false}, {QStringLiteral("  true "), true},
        {QStringLiteral("True"), {}},      {QStringLiteral("1"), {}},        {QStringLiteral("yes"), {}},
        {QStringLiteral(""), {}},          {QStringLiteral("true false"), {}},
        {QStringLiteral("No such key \u201cacik\u201d"), {}},
    };
    for (const auto &[text, value] : cases)
        EXPECT_EQ(GSettingsBool::parse(text), value) << text.toStdString();
}

// Written through the real gsettings and read back by it; a key the schemas lack is left alone.
TEST_F(GSettingsBoolTest, WritesThroughTheToolAndReadsItBack)
{
    const QString gsettings = TestSupport::hostProgram(QStringLiteral("gsettings"));
    ASSERT_FALSE(gsettings.isEmpty());
    ToolPaths::set(QStringLiteral("gsettings"), gsettings);
    const QString schema = QStringLiteral("org.example.deneme");
    EXPECT_EQ(GSettingsBool::write(schema, QStringLiteral("acik"), true, 10.0), GSettingsBool::Written::done);
    EXPECT_EQ(GSettingsBool::read(schema, QStringLiteral("acik"), 10.0), true);
    EXPECT_EQ(GSettingsBool::write(schema, QStringLiteral("acik"), false, 10.0), GSettingsBool::Written::done);
    EXPECT_EQ(GSettingsBool::read(schema, QStringLiteral("acik"), 10.0), false);
    EXPECT_EQ(GSettingsBool::write(schema, QStringLiteral("yok"), true, 10.0), GSettingsBool::Written::notInstalled);
    EXPECT_EQ(GSettingsBool::write(QStringLiteral("org.example.yok"), QStringLiteral("acik"), true, 10.0),
              GSettingsBool::Written::notInstalled);
}

// What the tool did, told apart: missing, silent, or answering with another value.
TEST_F(GSettingsBoolTest, AWriteSaysWhatTheToolDid)
{
    const QString schema = QStringLiteral("org.example.deneme");
    ToolPaths::set(QStringLiteral("gsettings"), scratch() + QStringLiteral("/yok/gsettings"));
    EXPECT_EQ(GSettingsBool::write(schema, QStringLiteral("acik"), true, 10.0), GSettingsBool::Written::noTool);
    fakeTool("[ \"$1\" = get ] && echo false\nexit 0\n");
    EXPECT_EQ(GSettingsBool::write(schema, QStringLiteral("acik"), true, 10.0), GSettingsBool::Written::notTaken);
    EXPECT_EQ(GSettingsBool::write(schema, QStringLiteral("acik"), false, 10.0), GSettingsBool::Written::done);
    fakeTool("exit 0\n");
    EXPECT_EQ(GSettingsBool::write(schema, QStringLiteral("acik"), true, 10.0), GSettingsBool::Written::noAnswer);
    // A tool that ends at once saying it failed, at the set or at the read back: its words.
    struct Case
    {
        const char *tool;
        const char *said;
    };
    const Case failures[] = {
        {"echo 'GLib-GIO-ERROR: No GSettings schemas are installed' >&2\nexit 1\n",
         "GLib-GIO-ERROR: No GSettings schemas are installed"},
        {"[ \"$1\" = set ] && exit 0\necho 'Could not connect: Permission denied' >&2\nexit 2\n",
         "Could not connect: Permission denied"},
        {"exit 3\n", "çıkış kodu 3"},
        {"kill -9 $$\n", "sinyalle sonlandı (9)"},
    };
    for (const Case &c : failures) {
        fakeTool(c.tool);
        QString said;
        EXPECT_EQ(GSettingsBool::write(schema, QStringLiteral("acik"), true, 10.0, &said), GSettingsBool::Written::failed)
            << c.tool;
        EXPECT_EQ(said, QString::fromUtf8(c.said)) << c.tool;
    }
}

} // namespace
