#include "../support/TempHome.h"

#include "shared/ContextMenuConfig.h"
#include "shared/TerminalApp.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace {

using K = ContextMenuItemKind;

QList<ContextMenuEntry> cmcEntries(std::initializer_list<std::pair<K, bool>> list)
{
    QList<ContextMenuEntry> out;
    for (const auto &[kind, enabled] : list)
        out.append({kind, enabled});
    return out;
}

ContextMenuConfig cmcDecoded(const char *json)
{
    return ContextMenuConfig::decode(QByteArray(json)).value_or(ContextMenuConfig());
}

} // namespace

TEST(ContextMenuItemKind, RawTextsAreExact)
{
    EXPECT_EQ(ContextMenuItemKinds::toString(K::newItem), QStringLiteral("new"));
    EXPECT_EQ(ContextMenuItemKinds::toString(K::filesOpen), QStringLiteral("files"));
    EXPECT_EQ(ContextMenuItemKinds::fromString(QStringLiteral("hiddenFiles")), K::hiddenFiles);
    EXPECT_EQ(ContextMenuItemKinds::fromString(QStringLiteral("OpenWith")), std::nullopt);
    for (K kind : ContextMenuItemKinds::allCases())
        EXPECT_EQ(ContextMenuItemKinds::fromString(ContextMenuItemKinds::toString(kind)), kind);
    EXPECT_EQ(ContextMenuItemKinds::title(K::cutPaste), QStringLiteral("Kes / Buraya Taşı"));
    EXPECT_EQ(ContextMenuItemKinds::symbol(K::vscode), QStringLiteral("chevron.left.forwardslash.chevron.right"));
    ASSERT_EQ(TerminalApp::known().size(), 4);
    EXPECT_EQ(TerminalApp::known().at(2), (TerminalApp{QStringLiteral("com.mitchellh.ghostty"), QStringLiteral("Ghostty")}));
}

TEST(ContextMenuConfig, EmptyObjectAndNullsGiveTheDefaults)
{
    const ContextMenuConfig defaults;
    EXPECT_TRUE(defaults.enabled);
    EXPECT_EQ(defaults.items.size(), 8);
    EXPECT_EQ(defaults.terminalBundleID, QStringLiteral("com.apple.Terminal"));
    EXPECT_EQ(cmcDecoded("{}"), defaults);
    const auto nulls = ContextMenuConfig::decode(
        "{\"enabled\":null,\"items\":null,\"newEntries\":null,\"pinnedApps\":null,\"terminalBundleID\":null,"
        "\"terminalName\":null,\"vscodePath\":null,\"filesAvailable\":null,\"cutPaths\":null,\"hiddenShown\":null,"
        "\"renameAfterCreate\":null,\"disabledNewTypes\":null,\"forcedNewTypes\":null,\"unknownKey\":5}");
    ASSERT_TRUE(nulls);
    EXPECT_EQ(*nulls, defaults);
    EXPECT_FALSE(nulls->vscodePath.has_value());
}

TEST(ContextMenuConfig, ItemsDecodeLeniently)
{
    struct Case { const char *label; const char *json; QList<ContextMenuEntry> items; };
    const QList<ContextMenuEntry> restEnabled = cmcEntries({{K::newItem, true}, {K::openWith, true}, {K::terminal, true},
                                                           {K::filesOpen, true}, {K::vscode, true}, {K::copyPath, true},
                                                           {K::cutPaste, true}});
    const Case cases[] = {
        {"unknown kind and duplicates: the first of a kind wins",
         "{\"items\":[{\"kind\":\"hiddenFiles\",\"enabled\":false},{\"kind\":\"bogus\",\"enabled\":true},"
         "{\"kind\":\"hiddenFiles\",\"enabled\":true}]}",
         cmcEntries({{K::hiddenFiles, false}}) + restEnabled},
        {"element without enabled is dropped and its kind comes back last",
         "{\"items\":[{\"kind\":\"hiddenFiles\",\"enabled\":true},{\"kind\":\"newItem\"},{\"kind\":\"new\"},"
         "{\"kind\":\"terminal\",\"enabled\":false}]}",
         cmcEntries({{K::hiddenFiles, true}, {K::terminal, false}, {K::newItem, true}, {K::openWith, true},
                     {K::filesOpen, true}, {K::vscode, true}, {K::copyPath, true}, {K::cutPaste, true}})},
        {"wrong types inside elements",
         "{\"items\":[{\"kind\":\"copyPath\",\"enabled\":0},{\"kind\":\"OpenWith\",\"enabled\":false},7,null,"
         "{\"kind\":\"vscode\",\"enabled\":false}]}",
         cmcEntries({{K::vscode, false}, {K::newItem, true}, {K::openWith, true}, {K::terminal, true},
                     {K::filesOpen, true}, {K::copyPath, true}, {K::cutPaste, true}, {K::hiddenFiles, true}})},
        {"empty array", "{\"items\":[]}", ContextMenuConfig::defaultItems()},
        {"not an array", "{\"items\":\"x\"}", ContextMenuConfig::defaultItems()},
    };
    for (const Case &c : cases) {
        const auto config = ContextMenuConfig::decode(c.json);
        ASSERT_TRUE(config) << c.label;
        EXPECT_EQ(config->items, c.items) << c.label;
    }
    // A broken "items" does not stop the other keys from being read.
    const ContextMenuConfig mixed = cmcDecoded("{\"items\":\"x\",\"hiddenShown\":true,\"terminalName\":\"iTerm\"}");
    EXPECT_TRUE(mixed.hiddenShown);
    EXPECT_EQ(mixed.terminalName, QStringLiteral("iTerm"));
}

TEST(ContextMenuConfig, WrongTypesFallBackToTheWholeDefault)
{
    const char *cases[] = {
        "{\"enabled\":\"yes\",\"hiddenShown\":true}",
        "{\"hiddenShown\":true,\"enabled\":1}",
        "{\"hiddenShown\":true,\"terminalBundleID\":42}",
        "{\"hiddenShown\":true,\"vscodePath\":false}",
        "{\"hiddenShown\":true,\"cutPaths\":\"/tmp/a\"}",
        "{\"hiddenShown\":true,\"cutPaths\":[\"/tmp/a\",null]}",
        "{\"hiddenShown\":true,\"forcedNewTypes\":[1]}",
        "{\"hiddenShown\":true,\"renameAfterCreate\":\"false\"}",
        "[]",
        "\"text\"",
        "not json",
        "",
    };
    for (const char *json : cases) {
        EXPECT_FALSE(ContextMenuConfig::decode(json).has_value()) << json;
        EXPECT_EQ(cmcDecoded(json), ContextMenuConfig()) << json;
    }
}

TEST(ContextMenuConfig, OneBadElementEmptiesItsList)
{
    const ContextMenuConfig pinned = cmcDecoded(
        "{\"hiddenShown\":true,\"pinnedApps\":[{\"path\":\"/Applications/A.app\",\"name\":\"A\"},"
        "{\"path\":\"/Applications/B.app\"}],\"newEntries\":[{\"id\":\"txt\",\"title\":\"Metin Belgesi\","
        "\"symbol\":\"doc.text\",\"ext\":\"txt\",\"separatorBefore\":false}]}");
    EXPECT_TRUE(pinned.pinnedApps.isEmpty());
    EXPECT_TRUE(pinned.hiddenShown);
    ASSERT_EQ(pinned.newEntries.size(), 1);
    EXPECT_EQ(pinned.newEntries.at(0).ext, QStringLiteral("txt"));

    const ContextMenuConfig entries = cmcDecoded(
        "{\"pinnedApps\":[{\"path\":\"/Applications/A.app\",\"name\":\"A\"}],\"newEntries\":[{\"id\":\"folder\","
        "\"title\":\"Klasör\",\"symbol\":\"folder\",\"separatorBefore\":false},{\"id\":\"txt\",\"title\":\"x\","
        "\"symbol\":\"y\",\"ext\":3,\"separatorBefore\":true}]}");
    EXPECT_TRUE(entries.newEntries.isEmpty());
    ASSERT_EQ(entries.pinnedApps.size(), 1);
    EXPECT_EQ(entries.pinnedApps.at(0), (PinnedApp{QStringLiteral("/Applications/A.app"), QStringLiteral("A")}));

    EXPECT_TRUE(cmcDecoded("{\"newEntries\":{}}").newEntries.isEmpty());
    // An entry whose ext is null or absent keeps no extension.
    const ContextMenuConfig noExt = cmcDecoded(
        "{\"newEntries\":[{\"id\":\"folder\",\"title\":\"Klasör\",\"symbol\":\"folder\",\"ext\":null,\"separatorBefore\":false}]}");
    ASSERT_EQ(noExt.newEntries.size(), 1);
    EXPECT_FALSE(noExt.newEntries.at(0).ext.has_value());
}

TEST(ContextMenuConfig, EncodesSortedAndRoundTrips)
{
    ContextMenuConfig config;
    config.enabled = false;
    config.moveItem(K::hiddenFiles, -1);
    config.items[0].enabled = false;
    config.newEntries = {{QStringLiteral("folder"), QStringLiteral("Klasör"), QStringLiteral("folder"), QStringLiteral("folder"), false},
                         {QStringLiteral("docx"), QStringLiteral("Word"), QStringLiteral("doc.text.fill"), std::nullopt, true}};
    config.pinnedApps = {{QStringLiteral("/Applications/Şey.app"), QStringLiteral("Şey")}};
    config.cutPaths = {QStringLiteral("/tmp/a b")};
    config.forcedNewTypes = {QStringLiteral("pages")};
    const QByteArray bytes = config.encoded();
    ASSERT_FALSE(bytes.isEmpty());
    EXPECT_TRUE(bytes.contains('\n')); // pretty printed
    EXPECT_EQ(ContextMenuConfig::decode(bytes), config);
    EXPECT_FALSE(bytes.contains("vscodePath"));

    const QJsonObject top = QJsonDocument::fromJson(bytes).object();
    const QStringList keys{"cutPaths",   "disabledNewTypes",  "enabled",          "filesAvailable", "forcedNewTypes",
                           "hiddenShown", "items",            "newEntries",       "pinnedApps",     "renameAfterCreate",
                           "terminalBundleID", "terminalName"};
    EXPECT_EQ(top.keys(), keys);
    // Keys appear in this order in the text itself, records included.
    qsizetype last = -1;
    for (const QString &key : keys) {
        const qsizetype at = bytes.indexOf(QByteArray("\"" + key.toUtf8() + "\":"));
        EXPECT_GT(at, last) << key.toStdString();
        last = at;
    }
    EXPECT_LT(bytes.indexOf("\"enabled\": false,\n            \"kind\""), bytes.indexOf("\"kind\": \"new\""));

    config.vscodePath = QStringLiteral("/Applications/Visual Studio Code.app");
    EXPECT_TRUE(config.encoded().contains("\"vscodePath\""));
    EXPECT_EQ(ContextMenuConfig::decode(config.encoded()), config);
}

class ContextMenuConfigFiles : public TempHomeTest
{
};

TEST_F(ContextMenuConfigFiles, SupportFolderAndLoad)
{
    // The data folder: $XDG_DATA_HOME/tessaran, else under the home given.
    EXPECT_EQ(ContextMenuConfig::supportDirectory(), home() + QStringLiteral("/.local/share/tessaran"));
    qputenv("XDG_DATA_HOME", "/veri");
    EXPECT_EQ(ContextMenuConfig::supportDirectory(QStringLiteral("/home/ayse")), QStringLiteral("/veri/tessaran"));
    qunsetenv("XDG_DATA_HOME");
    EXPECT_EQ(ContextMenuConfig::supportDirectory(QStringLiteral("/home/ayse/")),
              QStringLiteral("/home/ayse/.local/share/tessaran"));
    TestSupport::pointXdgAt(home(), runtime());
    const QString folder = ContextMenuConfig::supportDirectory(home());
    const QString path = folder + QLatin1Char('/') + ContextMenuConfig::fileName();
    EXPECT_EQ(ContextMenuConfig::load(path), ContextMenuConfig()); // missing file

    ContextMenuConfig config;
    config.hiddenShown = true;
    ASSERT_FALSE(config.save(folder).has_value());
    EXPECT_EQ(ContextMenuConfig::load(path), config);
}

TEST_F(ContextMenuConfigFiles, FailedEncodingLeavesTheFileAlone)
{
    const QString folder = ContextMenuConfig::supportDirectory(home());
    ContextMenuConfig good;
    good.renameAfterCreate = false;
    ASSERT_FALSE(good.save(folder).has_value());
    const QString path = folder + QLatin1Char('/') + ContextMenuConfig::fileName();
    const QByteArray before = *FileSystem::readAll(path);

    ContextMenuConfig broken = good;
    broken.cutPaths = {QString(QChar(0xD800)) + QStringLiteral("yarım")}; // unpaired surrogate
    EXPECT_TRUE(broken.encoded().isEmpty());
    EXPECT_TRUE(broken.save(folder).has_value());
    EXPECT_EQ(*FileSystem::readAll(path), before);
    EXPECT_EQ(ContextMenuConfig::load(path), good);
}

TEST(ContextMenuConfig, MovesItems)
{
    const QList<ContextMenuEntry> base = ContextMenuConfig::defaultItems();
    const auto kinds = [](const ContextMenuConfig &c) {
        QList<K> out;
        for (const ContextMenuEntry &e : c.items)
            out.append(e.kind);
        return out;
    };
    struct Case { std::vector<int> offsets; int destination; QList<int> order; };
    const Case cases[] = {
        {{0}, 3, {1, 2, 0, 3, 4, 5, 6, 7}},
        {{0}, 0, {0, 1, 2, 3, 4, 5, 6, 7}},
        {{0}, 8, {1, 2, 3, 4, 5, 6, 7, 0}},
        {{6, 1}, 3, {0, 2, 1, 6, 3, 4, 5, 7}},
        {{7}, 0, {7, 0, 1, 2, 3, 4, 5, 6}},
        {{2, 3}, 3, {0, 1, 2, 3, 4, 5, 6, 7}},
    };
    for (const Case &c : cases) {
        ContextMenuConfig config;
        config.moveItems(c.offsets, c.destination);
        QList<K> expected;
        for (int i : c.order)
            expected.append(base.at(i).kind);
        EXPECT_EQ(kinds(config), expected) << "destination " << c.destination;
    }

    ContextMenuConfig config;
    config.moveItem(K::hiddenFiles, +1);
    config.moveItem(K::newItem, -1);
    EXPECT_EQ(config.items, base);
    config.moveItem(K::newItem, +1);
    EXPECT_EQ(config.items.at(0).kind, K::openWith);
    EXPECT_EQ(config.items.at(1).kind, K::newItem);

    config.items = cmcEntries({{K::terminal, true}});
    EXPECT_FALSE(config.isEnabled(K::copyPath));
    EXPECT_TRUE(config.isEnabled(K::terminal));
    config.moveItem(K::copyPath, 1); // no entry: nothing happens
    EXPECT_EQ(config.items.size(), 1);
}
