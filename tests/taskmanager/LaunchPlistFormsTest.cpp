#include "taskmanager/LaunchPlist.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

QByteArray fixture(const char *name)
{
    QFile file(QStringLiteral(TESSARAN_SOURCE_DIR "/tests/taskmanager/fixtures/") + QLatin1String(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll();
}

// The same rules hold whatever form the file is in; the text form carries only strings, so the
// typed keys keep their defaults there.
TEST(LaunchPlistFormsTest, BinaryAndOldTextFixtures)
{
    const auto binary = LaunchPlist::parse(fixture("agent-binary.plist"));
    ASSERT_TRUE(binary);
    LaunchPlist expected;
    expected.label = "com.acme.binary";
    expected.program = "/opt/acme/bin/agent"; // "Program" is a number: the first argument
    expected.arguments = {"/opt/acme/bin/agent", "--watch"};
    expected.runAtLoad = true;
    expected.keepAlive = true; // a dictionary, whatever it holds
    expected.startInterval = 7200;
    expected.watchPaths = true; // an empty array still counts
    expected.disabledKey = false; // a string, not a Boolean
    // AssociatedBundleIdentifiers holds a number among strings: empty.
    EXPECT_EQ(*binary, expected);
    EXPECT_EQ(binary->scheduleText(),
              "oturum açılınca, sürekli (kapanınca yeniden başlar), her 2 saatte bir, dosya değişince");

    const auto text = LaunchPlist::parse(fixture("agent-oldtext.plist"));
    ASSERT_TRUE(text);
    LaunchPlist old;
    old.label = "com.acme.oldtext";
    old.program = "/opt/acme/bin/old agent";
    old.arguments = {"/opt/acme/bin/old agent", "--quiet"};
    old.runAtLoad = false;            // "YES" is text
    old.startInterval = std::nullopt; // "300" is text
    old.keepAlive = true;             // still a dictionary
    old.calendar = true;
    old.associatedBundleIDs = {"com.acme.app"};
    EXPECT_EQ(*text, old);
    EXPECT_EQ(text->scheduleText(), "sürekli (kapanınca yeniden başlar), takvime göre");

    EXPECT_FALSE(LaunchPlist::parse("( com.acme.x )"));        // an array at the top
    EXPECT_FALSE(LaunchPlist::parse("{ Label = com.acme.x }")); // no ";"
    EXPECT_FALSE(LaunchPlist::parse(fixture("agent-binary.plist").chopped(3)));
}

} // namespace
