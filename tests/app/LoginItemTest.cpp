#include "app/LoginItem.h"

#include "../support/TempHome.h"
#include "app/Accessibility.h"
#include "app/RelativeTime.h"
#include "platform/AccessibilityTrust.h"
#include "platform/Bundle.h"
#include "platform/MainAppService.h"
#include "platform/SystemSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>

namespace {

class LoginItemTest : public TempHomeTest
{
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        m_savedConfig = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home() + QStringLiteral("/.config")));
        MainAppService::setExecutable(QStringLiteral("/opt/Tessaran.app/Contents/MacOS/Tessaran"));
    }
    void TearDown() override
    {
        qputenv("XDG_CONFIG_HOME", m_savedConfig);
        MainAppService::setExecutable({});
        TempHomeTest::TearDown();
    }
    QString entry() const
    {
        return home() + QStringLiteral("/.config/autostart/com.zelvantoria.quorrendel.desktop");
    }

private:
    QByteArray m_savedConfig;
};

TEST_F(LoginItemTest, SwitchingOnWritesAnAutostartEntryAndOffRemovesIt)
{
    EXPECT_FALSE(LoginItem::isEnabled());
    EXPECT_TRUE(LoginItem::set(true));
    EXPECT_TRUE(LoginItem::isEnabled());
    QFile file(entry());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    EXPECT_TRUE(text.startsWith("[Desktop Entry]\n"));
    EXPECT_TRUE(text.contains("\nExec=\"/opt/Tessaran.app/Contents/MacOS/Tessaran\"\n"));
    EXPECT_TRUE(text.contains("\nName=Tessaran\n"));

    EXPECT_TRUE(LoginItem::set(false));
    EXPECT_FALSE(LoginItem::isEnabled());
    EXPECT_FALSE(QFile::exists(entry()));
    EXPECT_TRUE(LoginItem::set(false)) << "already off";
}

// The entry starts the program as it was started: installed, through the launcher the install
// put in bin/ (which the bundle's Info.plist names); from the build tree, its own executable.
TEST_F(LoginItemTest, EntryStartsTheInstalledLauncherWhenTheBundleNamesOne)
{
    MainAppService::setExecutable({});
    const std::optional<Bundle> savedMain = Bundle::main();
    const QString prefix = scratch() + QStringLiteral("/opt/a b");
    const QString bundle = prefix + QStringLiteral("/lib/tessaran/Tessaran.app");
    const QString launcher = prefix + QStringLiteral("/bin/tessaran");
    const QString running = QCoreApplication::applicationFilePath();
    const struct
    {
        const char *name;
        const char *launcherKey; // nullptr: no key, as in the build tree
        bool launcherExists;
        int launcherMode;
        QString expected;
    } cases[] = {
        {"installed", "../../../bin/tessaran", true, 0755, launcher},
        {"build tree", nullptr, false, 0, running},
        {"launcher removed", "../../../bin/tessaran", false, 0, running},
        {"launcher not executable", "../../../bin/tessaran", true, 0644, running},
        {"empty key", "", false, 0, running},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QDir(prefix).removeRecursively();
        QByteArray info = "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>CFBundleIdentifier</key>"
                          "<string>com.zelvantoria.quorrendel</string>";
        if (c.launcherKey)
            info += QByteArray("<key>TessaranLauncher</key><string>") + c.launcherKey + "</string>";
        writeFile(bundle + QStringLiteral("/Contents/Info.plist"), info + "</dict></plist>");
        if (c.launcherExists)
            writeFile(launcher, "#!/bin/sh\n", c.launcherMode);
        Bundle::setMain(Bundle::atPath(bundle));
        ASSERT_TRUE(Bundle::main());

        ASSERT_TRUE(LoginItem::set(true));
        QFile file(entry());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray exec = "\nExec=" + MainAppService::execLine(c.expected).toUtf8() + '\n';
        const QByteArray text = file.readAll();
        EXPECT_TRUE(text.contains(exec)) << text.toStdString();
        file.close();
        // The entry stays one the desktop accepts.
        QProcess validate;
        validate.setProcessChannelMode(QProcess::MergedChannels);
        validate.start(QStringLiteral("desktop-file-validate"), {entry()});
        ASSERT_TRUE(validate.waitForFinished(30000)) << "desktop-file-validate did not run";
        EXPECT_EQ(validate.exitCode(), 0) << validate.readAllStandardOutput().toStdString();
        EXPECT_TRUE(LoginItem::set(false));
    }
    Bundle::setMain(savedMain);
}

TEST_F(LoginItemTest, AnEntryTheUserHidIsNotEnabled)
{
    writeFile(entry(), "[Desktop Entry]\nType=Application\nExec=x\nHidden=true\n");
    EXPECT_FALSE(LoginItem::isEnabled());
}

// The switch on the overview and the startup tab act on the same entry: a system entry of the
// same name is hidden by the user's copy rather than brought back by removing ours.
TEST_F(LoginItemTest, ASystemEntryOfTheSameNameIsHiddenNotUncovered)
{
    const QString system = scratch() + QStringLiteral("/root/etc/xdg/autostart/com.zelvantoria.quorrendel.desktop");
    writeFile(system, "[Desktop Entry]\nType=Application\nName=Tessaran\nExec=/usr/bin/tessaran\n");
    EXPECT_TRUE(LoginItem::isEnabled()) << "the system entry is in force";
    EXPECT_TRUE(LoginItem::set(false));
    EXPECT_FALSE(LoginItem::isEnabled());
    QFile copy(entry());
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_TRUE(copy.readAll().contains("\nHidden=true\n"));
    EXPECT_TRUE(LoginItem::set(true));
    EXPECT_TRUE(LoginItem::isEnabled());
    // A copy that spaces its key still counts as switched off.
    writeFile(entry(), "[Desktop Entry]\nType=Application\nExec=x\nHidden = true\n");
    EXPECT_FALSE(LoginItem::isEnabled());
}

TEST_F(LoginItemTest, RefusalIsLoggedAndReportedAsFalse)
{
    // A file where the autostart folder belongs makes registration impossible.
    writeFile(home() + QStringLiteral("/.config/autostart"), "not a folder");
    EXPECT_FALSE(LoginItem::set(true));
    EXPECT_FALSE(LoginItem::isEnabled());
}

TEST_F(LoginItemTest, ConfigFolderFollowsXdgOnlyWhenAbsolute)
{
    qputenv("XDG_CONFIG_HOME", "relative/config");
    EXPECT_EQ(MainAppService::entryPath(QStringLiteral("x")),
              home() + QStringLiteral("/.config/autostart/x.desktop"));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(scratch() + QStringLiteral("/cfg")));
    EXPECT_EQ(MainAppService::entryPath(QStringLiteral("x")),
              scratch() + QStringLiteral("/cfg/autostart/x.desktop"));
}

TEST(MainAppServiceTest, ExecLineQuotesAndEscapes)
{
    EXPECT_EQ(MainAppService::execLine(QStringLiteral("/a b/T")), QStringLiteral("\"/a b/T\""));
    EXPECT_EQ(MainAppService::execLine(QStringLiteral("/a\"b")), QStringLiteral("\"/a\\\\\"b\""));
    EXPECT_EQ(MainAppService::execLine(QStringLiteral("/a$b`c")), QStringLiteral("\"/a\\\\$b\\\\`c\""));
    EXPECT_EQ(MainAppService::execLine(QStringLiteral("/a\\b")), QStringLiteral("\"/a\\\\\\\\b\""));
    EXPECT_EQ(MainAppService::execLine(QStringLiteral("/100%")), QStringLiteral("\"/100%%\""));
}

TEST(AccessibilityTest, TrustPromptAndSettings)
{
    AccessibilityTrust::reset();
    SystemSettings::reset();
    AccessibilityTrust::setTrusted(false);
    EXPECT_FALSE(Accessibility::isTrusted());
    Accessibility::prompt();
    EXPECT_EQ(AccessibilityTrust::promptCount(), 1);
    AccessibilityTrust::setTrusted(true);
    EXPECT_TRUE(Accessibility::isTrusted()) << "read afresh";
    Accessibility::openSettings();
    EXPECT_EQ(SystemSettings::openedURLs(),
              QStringList{"x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility"});
    AccessibilityTrust::reset();
    SystemSettings::reset();
}

TEST(RelativeTimeTest, NowForTheLastTenSecondsThenShortTurkishUnits)
{
    const QDateTime now = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);
    const struct
    {
        qint64 msAgo;
        const char *text;
    } cases[] = {
        {0, "şimdi"},
        {9'900, "şimdi"},
        {-3'600'000, "şimdi"},
        {10'000, "10 sn. önce"},
        {59'999, "59 sn. önce"},
        {60'000, "1 dk. önce"},
        {3'599'000, "59 dk. önce"},
        {3'600'000, "1 sa. önce"},
        {86'400'000, "1 gün önce"},
        {6 * 86'400'000LL, "6 gün önce"},
        {14 * 86'400'000LL, "2 hf. önce"},
        {45 * 86'400'000LL, "1 ay önce"},
        {800 * 86'400'000LL, "2 yıl önce"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(relativeTimeText(now.addMSecs(-c.msAgo), now), QString::fromUtf8(c.text)) << c.msAgo;
}

} // namespace
