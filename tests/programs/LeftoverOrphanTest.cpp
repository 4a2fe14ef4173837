#include "ProgramsFixture.h"
#include "TempHome.h"
#include "programs/LeftoverScan.h"
#include "programs/OrphanScan.h"
#include "programs/ProgramScan.h"

#include <gtest/gtest.h>

using namespace ProgramsFixture;

namespace {

std::optional<LeftoverScan::Match> certain(const char *reason)
{
    return LeftoverScan::Match{true, QString::fromUtf8(reason)};
}
std::optional<LeftoverScan::Match> possible(const char *reason)
{
    return LeftoverScan::Match{false, QString::fromUtf8(reason)};
}

class LeftoverFixtureTest : public TempHomeTest
{
};

} // namespace

TEST(LeftoverMatch, Rules)
{
    const std::optional<QString> id = QStringLiteral("com.example.editor");
    const std::optional<QString> none;
    const std::optional<LeftoverScan::Match> no;
    const QSet<QString> noOthers;
    const QSet<QString> agent = {QStringLiteral("com.example.editor.agent")};
    struct Case
    {
        const char *entry;
        std::optional<QString> bundleID;
        QStringList names;
        std::optional<QString> team;
        bool byName;
        bool groups;
        QSet<QString> others;
        std::optional<LeftoverScan::Match> expected;
    };
    const Case cases[] = {
        {"com.example.editor.plist", id, {}, none, false, false, noOthers, certain("bundle id")},
        {"com.example.editor.agent.plist", id, {}, none, false, false, noOthers, certain("bundle id öneki")},
        {"com.example.editor.agent.plist", id, {}, none, false, false, agent, no},
        {"com.example.editor.agent.x", id, {}, none, false, false, agent, no},
        {"COM.EXAMPLE.EDITOR", id, {}, none, false, false, noOthers, certain("bundle id")},
        {"com.apple.Editor", id, {"Editor"}, none, true, false, noOthers, no},
        {"com.apple.x.plist",
         QStringLiteral("com.apple.x"),
         {},
         none,
         false,
         false,
         noOthers,
         certain("bundle id")},
        {"group.com.example.editor", id, {}, none, false, true, noOthers, certain("grup kimliği")},
        {"ABCDE12345.com.example.editor", id, {}, none, false, true, noOthers, certain("grup kimliği")},
        {"ABCDE12345.shared",
         id,
         {},
         QStringLiteral("abcde12345"),
         false,
         true,
         noOthers,
         possible("aynı geliştirici ekibi")},
        {"ABCDE12345.shared", id, {}, QStringLiteral("ABCDE12345"), false, false, noOthers, no},
        {"ABCDE12345.shared", id, {}, QStringLiteral(""), false, true, noOthers, no},
        {"Editor", id, {"Editor"}, none, true, false, noOthers, certain("uygulama adı")},
        {"Editor", id, {"Editor"}, none, false, false, noOthers, no},
        {"SublimeText", none, {"Sublime Text"}, none, true, false, noOthers, certain("uygulama adı")},
        {"Sublime", none, {"Sublime Text"}, none, true, false, noOthers, no},
        {"App", none, {"App"}, none, true, false, noOthers, no},
        {"Go", none, {"Go"}, none, true, false, noOthers, no},
        {"python", none, {"Python"}, none, true, false, noOthers, no},
        {"com.example.editor.savedState", id, {}, none, false, false, noOthers, certain("bundle id")},
        {"com.example.editor.binarycookies", id, {}, none, false, false, noOthers, certain("bundle id")},
        {"com.example.editor.PLIST", id, {}, none, false, false, noOthers, certain("bundle id öneki")},
        {"Editor", QStringLiteral(""), {"Editor"}, none, true, false, noOthers, certain("uygulama adı")},
        {"Editor.plist", none, {"Editor"}, none, true, false, noOthers, certain("uygulama adı")},
        // A one-word identifier names nothing under it: "com" must not claim every com.* entry.
        {"com.example.editor.plist", QStringLiteral("com"), {}, none, false, true, noOthers, no},
        {"group.x.com", QStringLiteral("com"), {}, none, false, true, noOthers, no},
        {"com.plist", QStringLiteral("com"), {}, none, false, false, noOthers, certain("bundle id")},
        {"group.com", QStringLiteral("com"), {}, none, false, true, noOthers, certain("grup kimliği")},
        {"com.x.y", QStringLiteral("com."), {}, none, false, false, noOthers, no},
        {".x.y", QStringLiteral("."), {}, none, false, false, noOthers, no},
        {"com.x.plist", QStringLiteral("com.x"), {}, none, false, false, noOthers, certain("bundle id")},
        {"com.x.helper", QStringLiteral("com.x"), {}, none, false, false, noOthers, certain("bundle id öneki")},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(LeftoverScan::match(QString::fromUtf8(c.entry), c.bundleID, c.names, c.team, c.byName,
                                      c.groups, c.others),
                  c.expected)
            << c.entry;
    }
    EXPECT_EQ(LeftoverScan::userCategories().size(), 13);
    EXPECT_EQ(LeftoverScan::systemCategories().size(), 7);
    EXPECT_EQ(LeftoverScan::genericNames().size(), 23);
}

TEST_F(LeftoverFixtureTest, ScanOrderAndPlaces)
{
    const QString R = scratch() + "/R";
    const QString lib = R + "/home/Library";
    ProgramInfo editor = ProgramScan::read(app(R + "/Applications", "Editor", "com.example.editor"), false);
    file(lib + "/Preferences/com.example.editor.plist");
    file(lib + "/Preferences/com.example.editor.agent.plist"); // owned by the agent app
    file(lib + "/Preferences/.com.example.editor.lock");       // dot entries are skipped
    folder(lib + "/Caches/Editor");
    folder(lib + "/Caches/com.example.editor");
    folder(lib + "/Group Containers/TEAM123456.notes");
    file(R + "/Library/Preferences/com.example.editor.plist");
    folder(R + "/Library/Caches/Editor"); // system caches never match by name
    file(R + "/Library/LaunchDaemons/com.example.editor.helper.plist");

    const QList<LeftoverItem> items =
        LeftoverScan::scan(editor, QStringLiteral("TEAM123456"), ProgramsRoots::testRoots(R),
                           {"com.example.editor", "com.example.editor.agent"}, ProgramScan::list);
    QStringList seen;
    for (const LeftoverItem &item : items)
        seen << item.path.mid(R.size()) + " | " + item.category + " | " +
                    (item.needsAdmin ? "admin" : "user") + " | " + (item.certain ? "certain" : "possible") +
                    " | " + item.reason;
    EXPECT_EQ(
        seen,
        (QStringList{
            "/home/Library/Caches/Editor | Önbellek | user | certain | uygulama adı",
            "/home/Library/Caches/com.example.editor | Önbellek | user | certain | bundle id",
            "/home/Library/Preferences/com.example.editor.plist | Tercihler | user | certain | bundle id",
            "/home/Library/Group Containers/TEAM123456.notes | Grup kapsayıcı | user | possible | aynı "
            "geliştirici ekibi",
            "/Library/Preferences/com.example.editor.plist | Tercihler (sistem) | admin | certain | bundle "
            "id",
            "/Library/LaunchDaemons/com.example.editor.helper.plist | Arka plan hizmeti | admin | certain | "
            "bundle id öneki",
        }));
}

TEST(OrphanRules, Identifiers)
{
    struct Case
    {
        const char *name;
        bool group;
        std::optional<QString> expected;
    };
    const Case cases[] = {
        {"com.ornek.app.plist", false, "com.ornek.app"},
        {"com.ornek.App.savedState", false, "com.ornek.App"},
        {"group.com.ornek.shared", true, "com.ornek.shared"},
        {"ABCDE12345.com.ornek.shared", true, std::nullopt},
        {"com.ornek.app.0A1B2C3D-1111-2222-3333-444455556666", false, "com.ornek.app"},
        {"ornek.app", false, std::nullopt},
        {"Foo", false, std::nullopt},
        {"ornek.app.helper", false, "ornek.app.helper"},
        {"ornek1.app.helper", false, std::nullopt},
        {"verylongvendor.app.helper", false, std::nullopt},
        {"com..ornek", false, std::nullopt},
        {"com.ornek app", false, std::nullopt},
        {"io.şirket.uygulama", false, "io.şirket.uygulama"},
        {"com.ornek.app.plist.plist", false, "com.ornek.app.plist"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(OrphanScan::identifier(QString::fromUtf8(c.name), c.group), c.expected) << c.name;

    for (const char *id :
         {"com.apple.finder", "APPLEsomething", "pbs.x", "PBS", "homebrew.mxcl.x", "com.applefoo.x"})
        EXPECT_TRUE(OrphanScan::isProtected(QString::fromUtf8(id))) << id;
    EXPECT_FALSE(OrphanScan::isProtected("com.ornek.app"));

    const QSet<QString> installed = {"com.ornek.App"};
    EXPECT_TRUE(OrphanScan::isInstalled("com.ornek.app", installed));
    EXPECT_TRUE(OrphanScan::isInstalled("com.ornek.app.helper", installed));
    EXPECT_TRUE(OrphanScan::isInstalled("com.ornek", installed));
    EXPECT_FALSE(OrphanScan::isInstalled("com.ornek.application", installed));

    EXPECT_EQ(OrphanScan::vendorPrefix("Com.Ornek.App"), "com.ornek");
    EXPECT_EQ(OrphanScan::vendorPrefix("single"), "single");
    EXPECT_EQ(OrphanScan::vendorPrefix(""), "");
    EXPECT_EQ(OrphanScan::categories().size(), 12);
    EXPECT_EQ(OrphanScan::protectedPrefixes().size(), 19);
    EXPECT_EQ(OrphanScan::topLevelNames().size(), 45);
}

TEST_F(LeftoverFixtureTest, OrphanScanGroups)
{
    const QString R = scratch() + "/R";
    const QString lib = R + "/home/Library";
    file(lib + "/Preferences/com.ornek.iz.plist");      // trace only
    folder(lib + "/Application Support/com.ornek.App"); // strong, first spelling
    file(lib + "/Preferences/com.ornek.app.plist");
    folder(lib + "/Group Containers/group.com.baska.shared"); // group: uncertain
    file(lib + "/Preferences/com.kurulu.app.helper.plist");   // installed extension
    file(lib + "/Preferences/com.kurulu.yeni.plist");         // same vendor as installed
    file(lib + "/Preferences/com.kayitli.app.plist");         // registered with the system
    file(lib + "/Preferences/.com.gizli.app.plist");
    file(lib + "/Logs/com.gunluk.app"); // Logs not searched
    file(lib + "/Saved Application State/com.durum.app.savedState");
    launchAgent(lib + "/LaunchAgents/com.kayip.ajan.plist", R + "/yok");
    launchAgent(lib + "/LaunchAgents/com.var.ajan.plist", file(R + "/var"));
    file(lib + "/LaunchAgents/com.bozuk.ajan.plist", "not a plist");
    launchAgent(lib + "/LaunchAgents/com.ornek.iz.plist",
                R + "/yok2"); // agent + trace: stays certain? no: trace rule

    OrphanScan::Functions functions;
    functions.isRegistered = [](const QString &id) { return id == QLatin1String("com.kayitli.app"); };
    functions.launchProgram = [](const QString &plist) -> std::optional<QString> {
        const auto bytes = ProgramScan::readSmallFile(plist);
        if (!bytes || !bytes->contains("<string>/"))
            return std::nullopt;
        const qsizetype start = bytes->indexOf("<key>Program</key>");
        const qsizetype open = bytes->indexOf("<string>", start) + 8;
        return QString::fromUtf8(bytes->mid(open, bytes->indexOf("</string>", open) - open));
    };
    functions.exists = ProgramScan::exists;
    functions.list = ProgramScan::list;

    const QList<OrphanGroup> groups =
        OrphanScan::scan(ProgramsRoots::testRoots(R), {"com.kurulu.app"}, functions);
    QStringList seen;
    for (const OrphanGroup &group : groups)
        seen << group.id + " " + QString::number(group.items.size()) + " " +
                    (group.certain ? "emin" : "değil") + " " + group.reason;
    EXPECT_EQ(seen, (QStringList{
                        "com.baska.shared 1 değil aynı üreticinin kurulu uygulaması var — emin değil",
                        "com.durum.app 1 emin bu kimlikle kurulu uygulama yok",
                        "com.kayip.ajan 1 emin çalıştırdığı program yok: " + R + "/yok",
                        "com.kurulu.yeni 1 değil aynı üreticinin kurulu uygulaması var — emin değil",
                        "com.ornek.App 2 emin bu kimlikle kurulu uygulama yok",
                        "com.ornek.iz 2 değil yalnız tercih/önbellek izi (bir komut satırı aracına ait "
                        "olabilir) — emin değil",
                    }));
    // Items keep their own certainty under the trace rule.
    EXPECT_TRUE(groups[5].items[0].certain);
    EXPECT_EQ(groups[4].items[0].category, "Uygulama verisi");
}
