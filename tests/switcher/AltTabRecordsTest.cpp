#include "switcher/AltTabFilter.h"
#include "switcher/AltTabMRU.h"
#include "switcher/AltTabOptions.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

AltTabWindow recWindow(quint32 id, qint32 pid = 100, qint64 z = 0)
{
    AltTabWindow w;
    w.id = id;
    w.pid = pid;
    w.appName = QStringLiteral("App");
    w.zIndex = z;
    return w;
}

QList<quint32> recIds(const QList<AltTabWindow> &windows)
{
    QList<quint32> ids;
    for (const AltTabWindow &w : windows)
        ids.append(w.id);
    return ids;
}

} // namespace

TEST(AltTabOptionsTest, DecodesLenientlyAndFallsBackWhole)
{
    AltTabOptions onlyIcons;
    onlyIcons.iconsOnly = true;
    AltTabOptions nullsAndExtras;
    nullsAndExtras.showHidden = false;
    nullsAndExtras.excluded = {QStringLiteral("com.a"), QStringLiteral("com.b")};

    const struct
    {
        const char *json;
        AltTabOptions expected;
    } cases[] = {
        {"{}", AltTabOptions()},
        {"{\"iconsOnly\":true}", onlyIcons},
        // One bad value throws the whole document away, also the keys that were fine.
        {"{\"iconsOnly\":true,\"screenScope\":\"everywhere\"}", AltTabOptions()},
        {"{\"iconsOnly\":true,\"previewSize\":\"huge\"}", AltTabOptions()},
        {"{\"iconsOnly\":1}", AltTabOptions()},
        {"{\"iconsOnly\":true,\"excluded\":[\"a\",3]}", AltTabOptions()},
        {"{\"iconsOnly\":true,\"excluded\":\"com.a\"}", AltTabOptions()},
        {"[]", AltTabOptions()},
        {"not json", AltTabOptions()},
        {"{\"showMinimized\":null,\"showHidden\":false,\"unknown\":5,\"excluded\":[\"com.a\",\"com.b\"]}",
         nullsAndExtras},
    };
    for (const auto &c : cases)
        EXPECT_EQ(AltTabOptions::decode(QByteArray(c.json)), c.expected) << c.json;
    EXPECT_FALSE(AltTabOptions::fromJson("{\"screenScope\":\"x\"}"));
}

TEST(AltTabOptionsTest, WritesAllKeysAndReadsBack)
{
    EXPECT_EQ(AltTabOptions::decode(AltTabOptions().toJson()), AltTabOptions());
    const QJsonObject defaults = QJsonDocument::fromJson(AltTabOptions().toJson()).object();
    EXPECT_EQ(QJsonDocument::fromJson(
                  R"({"showMinimized":true,"showHidden":true,"allSpaces":true,"screenScope":"all","previewSize":"medium","iconsOnly":false,"takeOverCommandTab":false,"excluded":[]})")
                  .object(),
              defaults);
    EXPECT_FALSE(AltTabOptions().toJson().contains('\n'));

    AltTabOptions changed;
    changed.showMinimized = false;
    changed.allSpaces = false;
    changed.screenScope = AltTabScreenScope::mouseScreen;
    changed.previewSize = AltTabPreviewSize::large;
    changed.takeOverCommandTab = true;
    changed.excluded = {QStringLiteral("com.example.Ö"), QStringLiteral("com.b")};
    EXPECT_EQ(AltTabOptions::decode(changed.toJson()), changed);
}

TEST(AltTabWindowTest, DerivedTitleBadgeAndTexts)
{
    AltTabWindow w = recWindow(1);
    w.appName = QStringLiteral("Notlar");
    w.title = QStringLiteral("  \n ");
    EXPECT_EQ(w.displayTitle(), QStringLiteral("Notlar"));
    w.title = QStringLiteral("  Rapor\n");
    EXPECT_EQ(w.displayTitle(), QStringLiteral("Rapor"));
    EXPECT_FALSE(w.badge());
    EXPECT_FALSE(w.isDimmed());
    w.isOtherSpace = true;
    EXPECT_EQ(w.badge(), QStringLiteral("Başka masaüstü"));
    w.isMinimized = true;
    EXPECT_EQ(w.badge(), QStringLiteral("Küçültülmüş"));
    w.isMinimized = false;
    w.isAppHidden = true;
    EXPECT_EQ(w.badge(), QStringLiteral("Gizli"));
    EXPECT_TRUE(w.isDimmed());

    EXPECT_EQ(title(AltTabScreenScope::mouseScreen), QStringLiteral("Yalnız imlecin ekranı"));
    EXPECT_EQ(title(AltTabPreviewSize::large), QStringLiteral("Büyük"));
    EXPECT_EQ(altTabModeFromString(QStringLiteral("sameApp")), AltTabMode::sameApp);
    EXPECT_FALSE(altTabModeFromString(QStringLiteral("SameApp")));
}

TEST(AltTabMRUTest, TouchRemovePruneAndLimit)
{
    AltTabMRU mru;
    mru.ids = {3, 7, 5};
    mru.touch(0);
    EXPECT_EQ(mru.ids, (QList<quint32>{3, 7, 5}));
    mru.touch(7);
    EXPECT_EQ(mru.ids, (QList<quint32>{7, 3, 5}));

    mru.ids = {9, 4, 9};
    mru.remove(9);
    EXPECT_EQ(mru.ids, (QList<quint32>{4}));
    mru.remove(77);
    EXPECT_EQ(mru.ids, (QList<quint32>{4}));

    mru.ids = {9, 4, 8};
    mru.prune({4});
    EXPECT_EQ(mru.ids, (QList<quint32>{4}));
    mru.prune({});
    EXPECT_TRUE(mru.ids.isEmpty());

    AltTabMRU full;
    for (quint32 id = 1; id <= 301; ++id)
        full.touch(id);
    ASSERT_EQ(full.ids.size(), 300);
    EXPECT_EQ(full.ids.front(), 301u);
    EXPECT_EQ(full.ids.back(), 2u); // 1, the oldest, went
}

TEST(AltTabMRUTest, OrdersKnownThenNormalThenDimmed)
{
    AltTabWindow minimized = recWindow(10, 1, 0);
    minimized.isMinimized = true;
    AltTabWindow hidden = recWindow(11, 1, 1);
    hidden.isAppHidden = true;
    AltTabWindow otherSpace = recWindow(12, 1, 0);
    otherSpace.isOtherSpace = true;
    const AltTabWindow back = recWindow(13, 1, 5);
    const AltTabWindow front = recWindow(14, 1, 2);
    const AltTabWindow sameDepth = recWindow(15, 1, 2);
    const QList<AltTabWindow> input{minimized, hidden, otherSpace, back, front, sameDepth};

    AltTabMRU empty;
    EXPECT_EQ(recIds(empty.order(input)), (QList<quint32>{14, 15, 13, 10, 12, 11}));

    // A known window comes first even when minimised; positions decide among the known ones.
    AltTabMRU mru;
    mru.ids = {13, 10, 99};
    EXPECT_EQ(recIds(mru.order(input)), (QList<quint32>{13, 10, 14, 15, 12, 11}));
    EXPECT_TRUE(mru.order({}).isEmpty());
}

TEST(AltTabFilterTest, RulesInOrder)
{
    const qint32 own = 42;
    AltTabWindow mine = recWindow(1, own);
    AltTabWindow excluded = recWindow(2, 7);
    excluded.bundleID = QStringLiteral("com.Example.X");
    AltTabWindow minimized = recWindow(3, 7);
    minimized.isMinimized = true;
    minimized.display = 1;
    AltTabWindow hidden = recWindow(4, 8);
    hidden.isAppHidden = true;
    AltTabWindow otherSpace = recWindow(5, 8);
    otherSpace.isOtherSpace = true;
    otherSpace.display = 0;
    AltTabWindow screen1 = recWindow(6, 7);
    screen1.display = 1;
    AltTabWindow noScreen = recWindow(7, 8);
    const QList<AltTabWindow> all{mine, excluded, minimized, hidden, otherSpace, screen1, noScreen};

    AltTabOptions options;
    options.excluded = {QStringLiteral("com.example.x")}; // case matters
    EXPECT_EQ(recIds(AltTabFilter::apply(all, options, AltTabMode::allWindows, 7, 0, own)),
              (QList<quint32>{2, 3, 4, 5, 6, 7}));
    // Without its own pid the program's windows are not special.
    EXPECT_EQ(AltTabFilter::apply(all, options, AltTabMode::allWindows, {}, {}, {}).size(), 7);

    options.excluded = {QStringLiteral("com.Example.X")};
    options.showMinimized = false;
    options.showHidden = false;
    options.allSpaces = false;
    EXPECT_EQ(recIds(AltTabFilter::apply(all, options, AltTabMode::allWindows, 7, 0, own)),
              (QList<quint32>{6, 7}));

    AltTabOptions sameApp;
    EXPECT_EQ(recIds(AltTabFilter::apply(all, sameApp, AltTabMode::sameApp, 8, 0, own)), (QList<quint32>{4, 5, 7}));
    // No frontmost application: sameApp keeps what the other rules keep.
    EXPECT_EQ(AltTabFilter::apply(all, sameApp, AltTabMode::sameApp, {}, 0, own).size(), 6);

    AltTabOptions mouse;
    mouse.screenScope = AltTabScreenScope::mouseScreen;
    // Screen 0 under the pointer: the window on screen 1 goes; the minimised one on screen 1 and
    // the one without a screen stay.
    EXPECT_EQ(recIds(AltTabFilter::apply(all, mouse, AltTabMode::allWindows, {}, 0, own)),
              (QList<quint32>{2, 3, 4, 5, 7}));
    // No screen under the pointer: everything stays.
    EXPECT_EQ(AltTabFilter::apply(all, mouse, AltTabMode::allWindows, {}, {}, own).size(), 6);
    EXPECT_TRUE(AltTabFilter::apply({}, mouse, AltTabMode::allWindows, {}, {}, own).isEmpty());
}
