#include "platform/ToolPaths.h"

#include <gtest/gtest.h>

namespace {

struct ToolPathsTest : ::testing::Test
{
    void TearDown() override { ToolPaths::reset(); }
};

TEST_F(ToolPathsTest, LaunchArgumentsSetKnownToolsToAbsolutePathsOnly)
{
    QStringList errors;
    const QString brew = ToolPaths::path("brew");
    const QStringList set = ToolPaths::applyLaunchArguments(
        {"Tessaran", "--tool-path", "launchctl=/tmp/fake launchctl", "--select", "taskmgr", "--tool-path",
         "brew=relative/brew", "--tool-path", "nosuch=/bin/true", "--tool-path", "=/bin/true", "--tool-path",
         "tccutil", "--tool-path", "pluginkit=/opt/pk", "--tool-path", "launchctl=/opt/second",
         "--tool-path"},
        &errors);
    EXPECT_EQ(set, (QStringList{"launchctl", "pluginkit", "launchctl"}));
    // The last one given wins, as with any repeated flag.
    EXPECT_EQ(ToolPaths::path("launchctl"), "/opt/second");
    EXPECT_EQ(ToolPaths::path("pluginkit"), "/opt/pk");
    EXPECT_EQ(ToolPaths::path("brew"), brew); // a relative path leaves the entry as it was
    EXPECT_EQ(ToolPaths::path("nosuch"), "");
    ASSERT_EQ(errors.size(), 5) << errors.join('\n').toStdString();
    for (const QString &line : errors)
        EXPECT_FALSE(line.contains('\n'));
}

} // namespace
