#include "contextmenu/FinderExtensionRegistry.h"

#include "TempHome.h"
#include "platform/Bundle.h"
#include "platform/ToolPaths.h"
#include "shared/AppIdentity.h"

#include <QDir>
#include <QFile>

namespace {

class FinderExtensionRegistryTest : public TempHomeTest
{
protected:
    void TearDown() override
    {
        Bundle::setMain(m_savedMain);
        TempHomeTest::TearDown();
    }

    // A fake registry tool that prints `output` and logs its arguments, one per line.
    QString fakePluginkit(const QByteArray &output)
    {
        writeFile(scratch() + QStringLiteral("/pluginkit.out"), output);
        const QString tool = writeScript(scratch() + QStringLiteral("/pluginkit"),
                                         "printf '%s\\n' \"$@\" >> '" + argsLog().toUtf8() + "'\ncat '" +
                                             (scratch() + QStringLiteral("/pluginkit.out")).toUtf8() + "'\n");
        ToolPaths::set(QStringLiteral("pluginkit"), tool);
        return tool;
    }
    QString argsLog() const { return scratch() + QStringLiteral("/pluginkit.args"); }
    QStringList loggedArgs() const
    {
        QFile f(argsLog());
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    std::optional<Bundle> m_savedMain = Bundle::main();
};

TEST_F(FinderExtensionRegistryTest, FirstLineMentioningTheIdentifierDecides)
{
    const QString id = AppIdentity::finderExtensionID;
    struct Case
    {
        const char *name;
        QString output;
        FinderExtensionState expected;
    };
    const std::vector<Case> cases = {
        {"empty output", QString(), FinderExtensionState::notRegistered},
        {"only other plug-ins", QStringLiteral("+    com.example.other(1.0)\n"),
         FinderExtensionState::notRegistered},
        {"enabled", QStringLiteral("+    ") + id + QStringLiteral("(1.0)\n"), FinderExtensionState::enabled},
        {"blanks and tabs before the mark", QStringLiteral(" \t +  ") + id + QStringLiteral("(1.0)"),
         FinderExtensionState::enabled},
        {"minus", QStringLiteral("-    ") + id + QStringLiteral("(1.0)\n"), FinderExtensionState::disabled},
        {"equals", QStringLiteral("  =    ") + id + QStringLiteral("(1.0)\n"),
         FinderExtensionState::disabled},
        {"no mark", QStringLiteral("     ") + id + QStringLiteral("(1.0)\n"), FinderExtensionState::disabled},
        {"two copies, the first decides",
         QStringLiteral("-    ") + id + QStringLiteral("(1.0)\n+    ") + id + QStringLiteral("(1.1)\n"),
         FinderExtensionState::disabled},
        {"empty lines are skipped", QStringLiteral("\n\n+ ") + id + QStringLiteral("\n"),
         FinderExtensionState::enabled},
        {"substring of a longer identifier", QStringLiteral("+    ") + id + QStringLiteral(".helper(1.0)\n"),
         FinderExtensionState::enabled},
        {"identifier is case-sensitive", QStringLiteral("+    ") + id.toUpper() + QStringLiteral("\n"),
         FinderExtensionState::notRegistered},
        {"mark after other text", QStringLiteral("x+ ") + id + QStringLiteral("\n"),
         FinderExtensionState::disabled},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FinderExtensionRegistry::stateFromRegistryOutput(c.output, id), c.expected) << c.name;
}

TEST_F(FinderExtensionRegistryTest, QueryRunsTheRegistryToolWithTheIdentifier)
{
    const QString id = AppIdentity::finderExtensionID;
    fakePluginkit("     com.example.other(2.0)\n+    " + id.toUtf8() + "(1.0)\n");
    EXPECT_EQ(FinderExtensionRegistry::query(id), FinderExtensionState::enabled);
    EXPECT_EQ(loggedArgs(), (QStringList{QStringLiteral("-m"), QStringLiteral("-i"), id}));
}

TEST_F(FinderExtensionRegistryTest, MissingToolReadsAsNotRegistered)
{
    ToolPaths::set(QStringLiteral("pluginkit"), scratch() + QStringLiteral("/no-such-tool"));
    EXPECT_EQ(FinderExtensionRegistry::query(AppIdentity::finderExtensionID),
              FinderExtensionState::notRegistered);
}

TEST_F(FinderExtensionRegistryTest, RegistrationPassesTheBundlePath)
{
    fakePluginkit("garbage that is ignored\n");
    FinderExtensionRegistry::registerBundle(
        QStringLiteral("/Apps/Tessaran.app/Contents/PlugIns/TessaranFinder.appex"));
    EXPECT_EQ(loggedArgs(),
              (QStringList{QStringLiteral("-a"),
                           QStringLiteral("/Apps/Tessaran.app/Contents/PlugIns/TessaranFinder.appex")}));
}

TEST_F(FinderExtensionRegistryTest, BundlePathExistsOnlyInsideTheApplication)
{
    const QString app = scratch() + QStringLiteral("/Tessaran.app");
    writeFile(app + QStringLiteral("/Contents/Info.plist"),
              "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>CFBundleIdentifier</key>"
              "<string>com.zelvantoria.quorrendel</string></dict></plist>");
    Bundle::setMain(Bundle::atPath(app));
    ASSERT_TRUE(Bundle::main());
    EXPECT_EQ(FinderExtensionRegistry::bundlePath(), std::nullopt);

    QDir().mkpath(app + QStringLiteral("/Contents/PlugIns/TessaranFinder.appex"));
    EXPECT_EQ(FinderExtensionRegistry::bundlePath(),
              app + QStringLiteral("/Contents/PlugIns/TessaranFinder.appex"));

    Bundle::setMain(std::nullopt);
    EXPECT_EQ(FinderExtensionRegistry::bundlePath(), std::nullopt);
}

} // namespace
