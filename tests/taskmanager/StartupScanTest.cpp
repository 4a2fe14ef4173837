#include "taskmanager/StartupScan.h"

#include "TempHome.h"

#include <gtest/gtest.h>

namespace {

QByteArray agentPlist(const QByteArray &body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>" + body + "</dict></plist>\n";
}

QByteArray labelled(const QByteArray &label, const QByteArray &rest = {})
{
    return agentPlist("<key>Label</key><string>" + label + "</string>" + rest);
}

QByteArray infoPlist(const QByteArray &identifier)
{
    return agentPlist("<key>CFBundleIdentifier</key><string>" + identifier + "</string>");
}

class StartupScanTest : public TempHomeTest
{
protected:
    QString userAgents() const { return home() + "/Library/LaunchAgents"; }
    QString systemAgents() const { return root() + "/Library/LaunchAgents"; }
    QString systemDaemons() const { return root() + "/Library/LaunchDaemons"; }
    QString apps() const { return root() + "/Applications"; }

    const StartupItem *find(const QList<StartupItem> &items, const QString &label, StartupScope scope)
    {
        for (const StartupItem &item : items)
            if (item.label == label && item.scope == scope)
                return &item;
        return nullptr;
    }
};

TEST_F(StartupScanTest, FoldersBundlesAndDomains)
{
    const QString tool = writeScript(scratch() + "/bin/tool", "exit 0\n");
    writeFile(userAgents() + "/.hidden.plist", labelled("com.acme.hidden"));
    writeFile(userAgents() + "/com.acme.upper.PLIST", labelled("com.acme.upper"));
    writeFile(userAgents() + "/a-garbage.plist", "not a property list at all {");
    writeFile(userAgents() + "/b-nolabel.plist",
              agentPlist("<key>Program</key><string>" + tool.toUtf8() + "</string><key>RunAtLoad</key><true/>"));
    writeFile(userAgents() + "/c-keepalive.plist",
              labelled("com.acme.keep",
                       "<key>ProgramArguments</key><array><string>/opt/App.app/Contents/MacOS/x</string></array>"
                       "<key>KeepAlive</key><dict><key>SuccessfulExit</key><false/></dict>"
                       "<key>AssociatedBundleIdentifiers</key><string>com.acme.app</string>"));
    writeFile(userAgents() + "/d-mixed.plist",
              labelled("com.acme.mixed", "<key>Program</key><string>relative/tool</string>"
                                         "<key>AssociatedBundleIdentifiers</key><array><string>a</string>"
                                         "<integer>1</integer></array><key>Disabled</key><true/>"));
    writeFile(userAgents() + "/e-shared.plist", labelled("com.acme.shared"));
    writeFile(userAgents() + "/f-apple.plist", labelled("com.apple.something"));
    writeFile(systemAgents() + "/com.acme.shared.plist", labelled("com.acme.shared"));
    writeFile(systemAgents() + "/com.acme.sysagent.plist", labelled("com.acme.sysagent"));
    writeFile(systemDaemons() + "/com.acme.sysagent.plist", labelled("com.acme.sysagent"));

    // Bundles: agents known and unknown to launchd, a BundleProgram, a login-item helper.
    const QString acme = apps() + "/Acme.app";
    writeFile(acme + "/Contents/Library/LaunchAgents/known.plist",
              labelled("com.acme.bundled", "<key>BundleProgram</key><string>Contents/MacOS/agent</string>"));
    writeFile(acme + "/Contents/Library/LaunchAgents/unknown.plist", labelled("com.acme.unknown"));
    writeFile(acme + "/Contents/Library/LaunchDaemons/d.plist", labelled("com.acme.bundled.daemon"));
    writeFile(acme + "/Contents/Library/LoginItems/Helper.app/Contents/Info.plist", infoPlist("com.acme.helper"));
    writeFile(acme + "/Contents/Library/LoginItems/AppleHelper.app/Contents/Info.plist",
              infoPlist("com.apple.helper"));
    writeFile(acme + "/Contents/Library/LoginItems/Stranger.app/Contents/Info.plist", infoPlist("com.acme.stranger"));
    writeFile(apps() + "/Utilities/Tool.app/Contents/Library/LaunchAgents/t.plist", labelled("com.acme.utility"));

    LaunchdDomain gui;
    gui.services = {{"com.acme.keep", {412, "-"}},
                    {"com.acme.bundled", {0, "0"}},
                    {"com.acme.helper", {77, "0"}},
                    {"com.acme.utility", {5, "0"}},
                    {"com.apple.helper", {1, "0"}}};
    gui.disabled = {{"com.acme.shared", true}, {"com.acme.mixed", false}};
    LaunchdDomain system;
    system.disabled = {{"com.acme.bundled.daemon", false}};

    StartupRoots roots = StartupRoots::forHome(home());
    const QList<StartupItem> items = StartupScan::scan(roots, gui, system);

    QStringList order;
    for (const StartupItem &item : items)
        order << StartupScopes::rawValue(item.scope) + ":" + item.label;
    EXPECT_EQ(order, (QStringList{"userAgent:a-garbage", "userAgent:b-nolabel", "userAgent:com.acme.keep",
                                  "userAgent:com.acme.mixed", "userAgent:com.acme.shared",
                                  "systemAgent:com.acme.sysagent", "systemDaemon:com.acme.sysagent",
                                  "appBundled:com.acme.bundled", "appBundled:com.acme.bundled.daemon",
                                  "appBundled:com.acme.helper", "appBundled:com.acme.utility"}));

    const StartupItem *garbage = find(items, "a-garbage", StartupScope::userAgent);
    ASSERT_TRUE(garbage);
    EXPECT_TRUE(garbage->invalid);
    EXPECT_EQ(garbage->schedule, "");
    EXPECT_EQ(garbage->program, std::nullopt);
    EXPECT_EQ(garbage->state, StartupState::off);

    const StartupItem *noLabel = find(items, "b-nolabel", StartupScope::userAgent);
    ASSERT_TRUE(noLabel);
    EXPECT_TRUE(noLabel->invalid);
    EXPECT_EQ(noLabel->program, tool);
    EXPECT_EQ(noLabel->schedule, "oturum açılınca");
    EXPECT_FALSE(noLabel->missingProgram);

    const StartupItem *keep = find(items, "com.acme.keep", StartupScope::userAgent);
    ASSERT_TRUE(keep);
    EXPECT_TRUE(keep->keepAlive);
    EXPECT_EQ(keep->state, StartupState::running);
    EXPECT_EQ(keep->pid, 412);
    EXPECT_EQ(keep->associatedBundleIDs, QStringList{"com.acme.app"});
    EXPECT_EQ(keep->ownerAppPath, "/opt/App.app");
    EXPECT_TRUE(keep->missingProgram);
    EXPECT_EQ(keep->plistPath, userAgents() + "/c-keepalive.plist");

    const StartupItem *mixed = find(items, "com.acme.mixed", StartupScope::userAgent);
    ASSERT_TRUE(mixed);
    EXPECT_TRUE(mixed->associatedBundleIDs.isEmpty());
    EXPECT_EQ(mixed->ownerAppPath, std::nullopt);
    EXPECT_FALSE(mixed->missingProgram); // relative: never judged
    EXPECT_EQ(mixed->state, StartupState::off) << "launchd's word wins over the plist's Disabled";

    const StartupItem *shared = find(items, "com.acme.shared", StartupScope::userAgent);
    ASSERT_TRUE(shared);
    EXPECT_EQ(shared->state, StartupState::disabled);

    const StartupItem *bundled = find(items, "com.acme.bundled", StartupScope::appBundled);
    ASSERT_TRUE(bundled);
    EXPECT_EQ(bundled->program, acme + "/Contents/MacOS/agent");
    EXPECT_EQ(bundled->ownerAppPath, acme);
    EXPECT_EQ(bundled->state, StartupState::loaded);
    EXPECT_EQ(bundled->kind, StartupKind::agent);

    const StartupItem *helper = find(items, "com.acme.helper", StartupScope::appBundled);
    ASSERT_TRUE(helper);
    EXPECT_EQ(helper->kind, StartupKind::loginItem);
    EXPECT_EQ(helper->helperPath, acme + "/Contents/Library/LoginItems/Helper.app");
    EXPECT_EQ(helper->program, helper->helperPath);
    EXPECT_EQ(helper->plistPath, std::nullopt);
    EXPECT_EQ(helper->schedule, "oturum açılınca");
    EXPECT_TRUE(helper->runAtLoad);
    EXPECT_EQ(helper->state, StartupState::running);
    EXPECT_EQ(helper->pid, 77);
    EXPECT_EQ(helper->ownerAppPath, acme);

    // Without launchd's word nothing inside bundles is listed and everything else is off.
    const QList<StartupItem> quiet = StartupScan::scan(roots, {}, {});
    for (const StartupItem &item : quiet) {
        EXPECT_NE(item.scope, StartupScope::appBundled) << item.label.toStdString();
        EXPECT_EQ(item.state, item.label == "com.acme.mixed" ? StartupState::disabled : StartupState::off)
            << item.label.toStdString();
    }
}

TEST_F(StartupScanTest, HelpersOwnersStatesAndLegacyItems)
{
    EXPECT_EQ(StartupScan::ownerApp(QString("/Applications/A.app/Contents/B.app/x")), "/Applications/A.app");
    EXPECT_EQ(StartupScan::ownerApp(QString("//opt//A.app//x")), "/opt/A.app");
    EXPECT_EQ(StartupScan::ownerApp(QString("A.app/x")), std::nullopt);
    EXPECT_EQ(StartupScan::ownerApp(QString("/usr/bin/true")), std::nullopt);
    EXPECT_EQ(StartupScan::ownerApp(std::nullopt), std::nullopt);

    using St = StartupScan::State;
    const QHash<QString, LaunchdService> services{{"a", {0, "-"}}, {"b", {-1, "0"}}, {"c", {9, "0"}}};
    const QHash<QString, bool> disabled{{"a", true}, {"d", true}, {"e", false}};
    EXPECT_EQ(StartupScan::state("a", services, disabled, true), (St{StartupState::loaded, 0}));
    EXPECT_EQ(StartupScan::state("b", services, disabled, false), (St{StartupState::loaded, -1}));
    EXPECT_EQ(StartupScan::state("c", services, disabled, false), (St{StartupState::running, 9}));
    EXPECT_EQ(StartupScan::state("d", services, disabled, false), (St{StartupState::disabled, 0}));
    EXPECT_EQ(StartupScan::state("e", services, disabled, true), (St{StartupState::off, 0}));
    EXPECT_EQ(StartupScan::state("f", services, disabled, true), (St{StartupState::disabled, 0}));

    // Bundles one folder level below each folder, each once, dot names skipped at the top, bundles in
    // bundles not searched.
    const QString a = scratch() + "/apps";
    for (const char *path : {"/B.app/x", "/.Hidden.app/x", "/Sub/C.app/x", "/Sub/Deeper/D.app/x", "/A.app/In.app/x",
                             "/Sub/.E.app/x"})
        writeFile(a + path, "");
    EXPECT_EQ(StartupScan::apps({a, a + "/Sub", scratch() + "/missing"}),
              (QStringList{a + "/A.app", a + "/B.app", a + "/Sub/.E.app", a + "/Sub/C.app", a + "/Sub/Deeper/D.app"}));

    EXPECT_EQ(StartupScan::bundleIdentifier(scratch() + "/missing.app"), std::nullopt);
    writeFile(scratch() + "/N.app/Contents/Info.plist", agentPlist("<key>CFBundleIdentifier</key><integer>1</integer>"));
    EXPECT_EQ(StartupScan::bundleIdentifier(scratch() + "/N.app"), std::nullopt);

    const QList<StartupItem> legacy = StartupScan::legacyItems(
        {{"com.apple.Notes", "/Applications/Notes.app"}, {"Tool", "/opt/Tool.app/Contents/MacOS/tool"}, {"x", "rel"}},
        [](const QString &path) -> std::optional<qint32> {
            if (path == "/opt/Tool.app/Contents/MacOS/tool")
                return 321;
            return std::nullopt;
        });
    ASSERT_EQ(legacy.size(), 3);
    EXPECT_EQ(legacy[0].label, "com.apple.Notes");
    EXPECT_EQ(legacy[0].state, StartupState::loaded);
    EXPECT_EQ(legacy[0].pid, 0);
    EXPECT_EQ(legacy[0].ownerAppPath, "/Applications/Notes.app");
    EXPECT_EQ(legacy[0].id(), "legacyLoginItem:com.apple.Notes:");
    EXPECT_EQ(legacy[1].state, StartupState::running);
    EXPECT_EQ(legacy[1].pid, 321);
    EXPECT_EQ(legacy[1].ownerAppPath, "/opt/Tool.app");
    EXPECT_EQ(legacy[2].ownerAppPath, std::nullopt);
    EXPECT_EQ(legacy[2].schedule, "oturum açılınca");
    EXPECT_EQ(legacy[2].kind, StartupKind::loginItem);
}

} // namespace
