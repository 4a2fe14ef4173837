#include "taskmanager/LaunchPlist.h"
#include "taskmanager/LaunchdDomain.h"
#include "taskmanager/StartupItem.h"

#include <gtest/gtest.h>

namespace {

QByteArray xmlPlist(const QByteArray &body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
           "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
           "<plist version=\"1.0\">" +
           body + "</plist>\n";
}

TEST(StartupModelTest, EnumerationsAndIdentity)
{
    EXPECT_EQ(StartupKinds::fromRawValue("Oturum öğesi"), StartupKind::loginItem);
    EXPECT_EQ(StartupKinds::fromRawValue("oturum öğesi"), std::nullopt);
    EXPECT_EQ(StartupKinds::fromRawValue("loginItem"), std::nullopt);
    EXPECT_EQ(StartupStates::fromRawValue("Devre dışı"), StartupState::disabled);
    EXPECT_EQ(StartupStates::fromRawValue("disabled"), std::nullopt);
    EXPECT_EQ(StartupScopes::fromRawValue("systemDaemon"), StartupScope::systemDaemon);
    EXPECT_EQ(StartupScopes::title(StartupScope::userAgent), "Kullanıcı ajanı (~/.config/autostart, ~/.config/systemd/user)");
    EXPECT_EQ(StartupImpacts::fromRawValue(2), StartupImpact::medium);
    EXPECT_EQ(StartupImpacts::fromRawValue(4), std::nullopt);
    EXPECT_GT(StartupImpact::medium, StartupImpact::low);
    EXPECT_LT(StartupImpact::medium, StartupImpact::high);
    EXPECT_EQ(StartupImpacts::title(StartupImpact::medium), "Orta");
    EXPECT_EQ(StartupKinds::allCases(),
              (QList<StartupKind>{StartupKind::loginItem, StartupKind::agent, StartupKind::daemon}));

    StartupItem notes;
    notes.label = "Notes";
    notes.scope = StartupScope::legacyLoginItem;
    EXPECT_EQ(notes.id(), "legacyLoginItem:Notes:");
    StartupItem agent;
    agent.label = "com.acme.sync";
    agent.scope = StartupScope::systemAgent;
    agent.plistPath = "/Library/LaunchAgents/com.acme.sync.plist";
    StartupItem daemon = agent;
    daemon.scope = StartupScope::systemDaemon;
    daemon.plistPath = "/Library/LaunchDaemons/com.acme.sync.plist";
    EXPECT_NE(agent.id(), daemon.id());
    StartupItem helper;
    helper.label = "com.acme.helper";
    helper.scope = StartupScope::appBundled;
    helper.helperPath = "/Applications/Acme.app/Contents/Library/LoginItems/Helper.app";
    EXPECT_EQ(helper.id(),
              "appBundled:com.acme.helper:/Applications/Acme.app/Contents/Library/LoginItems/Helper.app");
}

TEST(StartupModelTest, LaunchPlistReadsLeniently)
{
    const auto minimal = LaunchPlist::parse(
        xmlPlist("<dict><key>Label</key><string>com.acme.tool</string><key>ProgramArguments</key>"
                 "<array><string>/usr/local/bin/tool</string><string>--serve</string></array></dict>"));
    ASSERT_TRUE(minimal);
    EXPECT_EQ(minimal->label, "com.acme.tool");
    EXPECT_EQ(minimal->program, "/usr/local/bin/tool");
    EXPECT_EQ(minimal->arguments, (QStringList{"/usr/local/bin/tool", "--serve"}));
    EXPECT_EQ(minimal->scheduleText(), "istek üzerine");

    const struct
    {
        const char *body;
        std::function<void(const LaunchPlist &)> check;
    } cases[] = {
        {"<key>Program</key><string>/bin/a</string><key>ProgramArguments</key><array><string>/bin/b</"
         "string></array>",
         [](const LaunchPlist &p) { EXPECT_EQ(p.program, "/bin/a"); }},
        {"<key>Program</key><integer>3</integer><key>ProgramArguments</key><array><string>/bin/b</string></"
         "array>",
         [](const LaunchPlist &p) { EXPECT_EQ(p.program, "/bin/b"); }},
        {"<key>ProgramArguments</key><array><string>/bin/b</string><integer>1</integer></array>",
         [](const LaunchPlist &p) {
             EXPECT_TRUE(p.arguments.isEmpty());
             EXPECT_EQ(p.program, std::nullopt);
         }},
        {"<key>KeepAlive</key><dict><key>SuccessfulExit</key><false/></dict>",
         [](const LaunchPlist &p) { EXPECT_TRUE(p.keepAlive); }},
        {"<key>KeepAlive</key><string>yes</string>", [](const LaunchPlist &p) { EXPECT_FALSE(p.keepAlive); }},
        {"<key>RunAtLoad</key><true/><key>KeepAlive</key><true/>",
         [](const LaunchPlist &p) {
             EXPECT_EQ(p.scheduleText(), "oturum açılınca, sürekli (kapanınca yeniden başlar)");
         }},
        {"<key>RunAtLoad</key><string>true</string>",
         [](const LaunchPlist &p) { EXPECT_FALSE(p.runAtLoad); }},
        {"<key>WatchPaths</key><array/><key>QueueDirectories</key><array/>",
         [](const LaunchPlist &p) { EXPECT_EQ(p.scheduleText(), "dosya değişince"); }},
        {"<key>StartInterval</key><integer>300</integer><key>StartCalendarInterval</key><dict/>",
         [](const LaunchPlist &p) { EXPECT_EQ(p.scheduleText(), "her 5 dakikada bir, takvime göre"); }},
        {"<key>StartInterval</key><string>300</string>",
         [](const LaunchPlist &p) { EXPECT_EQ(p.startInterval, std::nullopt); }},
        {"<key>AssociatedBundleIdentifiers</key><string>com.acme.app</string>",
         [](const LaunchPlist &p) { EXPECT_EQ(p.associatedBundleIDs, QStringList{"com.acme.app"}); }},
        {"<key>AssociatedBundleIdentifiers</key><array><string>a</string><integer>1</integer></array>",
         [](const LaunchPlist &p) { EXPECT_TRUE(p.associatedBundleIDs.isEmpty()); }},
        {"<key>Disabled</key><true/><key>BundleProgram</key><string>Contents/MacOS/x</string>",
         [](const LaunchPlist &p) {
             EXPECT_TRUE(p.disabledKey);
             EXPECT_EQ(p.bundleProgram, "Contents/MacOS/x");
         }},
        {"<key>Label</key><integer>5</integer>",
         [](const LaunchPlist &p) { EXPECT_EQ(p.label, std::nullopt); }},
    };
    for (const auto &c : cases) {
        const auto parsed = LaunchPlist::parse(xmlPlist(QByteArray("<dict>") + c.body + "</dict>"));
        ASSERT_TRUE(parsed) << c.body;
        c.check(*parsed);
    }
    EXPECT_FALSE(LaunchPlist::parse(xmlPlist("<array><string>x</string></array>")));
    EXPECT_FALSE(LaunchPlist::parse("garbage"));
    EXPECT_EQ(LaunchPlist::parse(xmlPlist("<dict/>")), LaunchPlist());
}

TEST(StartupModelTest, IntervalTexts)
{
    const struct
    {
        qint64 seconds;
        const char *text;
    } cases[] = {{7200, "her 2 saatte bir"},  {90, "her 90 saniyede bir"}, {86400, "her 1 günde bir"},
                 {300, "her 5 dakikada bir"}, {0, "her 0 günde bir"},      {-60, "her -1 dakikada bir"}};
    for (const auto &c : cases)
        EXPECT_EQ(LaunchPlist::intervalText(c.seconds), QString::fromUtf8(c.text)) << c.seconds;
}

TEST(StartupModelTest, LaunchdDomainReadsServicesAndDisabledLabels)
{
    const QString output = QStringLiteral("gui/501 = {\n"
                                          "\ttype = login\n"
                                          "\tservices = {\n"
                                          "\t\t     412      -  \tcom.acme.sync\n"
                                          "\t\t       -      0 \tcom.acme.idle\n"
                                          "\t\t       0     78 \tcom.acme.with blanks in label \n"
                                          "\t\tjunk\n"
                                          "\t\tservices = {\n"
                                          "\t\t}\n"
                                          "\t\t     99      1 \tcom.acme.after.nested\n"
                                          "\t\t     12      0 \tcom.acme.sync\n"
                                          "\t}\n"
                                          "\t     77      0 \tcom.acme.outside\n"
                                          "\tendpoints = {\n"
                                          "\t\t     55      0 \tnot.a.service\n"
                                          "\t}\n"
                                          "disabled services = {\n"
                                          "\t\"com.acme.off\" => disabled\n"
                                          "\t\"com.acme.on\" => enabled\r\n"
                                          "\t\"com.acme.true\" => true\n"
                                          "\t\"com.acme.false\" => false\n"
                                          "\tno separator here\n"
                                          "\t\" => disabled\n"
                                          "}\n");
    const LaunchdDomain domain = LaunchdDomain::parse(output);
    const QHash<QString, LaunchdService> services{
        {"com.acme.sync", {12, "0"}},
        {"com.acme.with blanks in label", {0, "78"}},
        {"com.acme.after.nested", {99, "1"}},
    };
    EXPECT_EQ(domain.services, services);
    const QHash<QString, bool> disabled{
        {"com.acme.off", true}, {"com.acme.on", false}, {"com.acme.true", true}, {"com.acme.false", false}};
    EXPECT_EQ(domain.disabled, disabled);
    EXPECT_EQ(LaunchdDomain::parse("gui/501 = {\n"), LaunchdDomain());
    EXPECT_EQ(LaunchdDomain::parse(""), LaunchdDomain());
}

} // namespace
