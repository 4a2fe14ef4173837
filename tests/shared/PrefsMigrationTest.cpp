#include "shared/PrefsMigration.h"

#include "platform/Bundle.h"
#include "platform/Defaults.h"
#include "shared/AppIdentity.h"

#include "TempHome.h"

#include <QDateTime>

#include <gtest/gtest.h>

namespace {

const QString kFlag = QStringLiteral("legacyPrefsMigrated");

TEST(PrefsMigrationPlan, KeyRule)
{
    const struct
    {
        const char *key;
        bool copied;
    } cases[] = {
        {"NSWindowFrame", false}, {"AppleLanguages", false}, {"com.apple.something", false},
        {"legacyPrefsMigrated", false}, {"appleTheme", true},    {"nsThing", true},
        {"com.apples", true},     {"enabledModules", true},      {"", true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PrefsMigration::shouldCopy(QString::fromLatin1(c.key)), c.copied) << c.key;
}

TEST(PrefsMigrationPlan, Cases)
{
    const QVariantMap legacy{{QStringLiteral("a"), 1},
                             {QStringLiteral("shared"), QStringLiteral("old")},
                             {QStringLiteral("NSKey"), true},
                             {kFlag, false}};
    const struct
    {
        const char *name;
        std::optional<QVariantMap> legacy;
        QVariantMap current;
        std::optional<QVariantMap> expected;
    } cases[] = {
        {"no former domain", std::nullopt, {}, QVariantMap{{kFlag, true}}},
        {"copy, current wins, system keys and flag skipped",
         legacy,
         {{QStringLiteral("shared"), QStringLiteral("new")}},
         QVariantMap{{QStringLiteral("a"), 1}, {kFlag, true}}},
        {"already migrated with false", legacy, {{kFlag, false}}, std::nullopt},
        {"already migrated", legacy, {{kFlag, true}}, std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto plan = PrefsMigration::plan(c.legacy, c.current);
        ASSERT_EQ(plan.has_value(), c.expected.has_value());
        if (plan) {
            EXPECT_EQ(*plan, *c.expected);
            EXPECT_EQ(plan->value(kFlag).metaType().id(), QMetaType::Bool);
        }
    }
}

class PrefsMigrationRun : public TempHomeTest
{
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        Bundle::setMain(std::nullopt); // a bundle without identifier counts as the current one
    }
    void TearDown() override
    {
        Bundle::setMain(std::nullopt);
        TempHomeTest::TearDown();
    }
};

TEST_F(PrefsMigrationRun, CopiesOnceAndLeavesTheFormerDomainAlone)
{
    Defaults legacy(AppIdentity::legacyDefaultsDomain);
    const QDateTime when = QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC);
    legacy.setValue(QStringLiteral("enabledModules"), QVariantMap{{QStringLiteral("files"), false}});
    legacy.setValue(QStringLiteral("when"), when);
    legacy.setValue(QStringLiteral("AppleLocale"), QStringLiteral("tr_TR"));
    const QVariantMap legacyBefore = legacy.dictionary();

    Defaults current(AppIdentity::appBundleID);
    PrefsMigration::migrate(current, AppIdentity::legacyDefaultsDomain);
    EXPECT_EQ(current.value(QStringLiteral("enabledModules")),
              QVariant(QVariantMap{{QStringLiteral("files"), false}}));
    EXPECT_EQ(current.value(QStringLiteral("when")).toDateTime(), when);
    EXPECT_FALSE(current.contains(QStringLiteral("AppleLocale")));
    EXPECT_TRUE(current.boolValue(kFlag));

    // A second run writes nothing, even when the former domain changed meanwhile.
    legacy.setValue(QStringLiteral("later"), 5);
    PrefsMigration::migrate(current, AppIdentity::legacyDefaultsDomain);
    EXPECT_FALSE(current.contains(QStringLiteral("later")));

    Defaults reread(AppIdentity::legacyDefaultsDomain);
    QVariantMap expectedLegacy = legacyBefore;
    expectedLegacy.insert(QStringLiteral("later"), 5);
    EXPECT_EQ(reread.dictionary().keys(), expectedLegacy.keys());
}

TEST_F(PrefsMigrationRun, NoFormerDomainOnlySetsTheFlag)
{
    Defaults current(AppIdentity::appBundleID);
    current.setValue(QStringLiteral("x"), 1);
    PrefsMigration::migrate(current, AppIdentity::legacyDefaultsDomain);
    EXPECT_EQ(current.dictionary(), (QVariantMap{{QStringLiteral("x"), 1}, {kFlag, true}}));
    // Written without waiting for the disk, but written.
    EXPECT_EQ(Defaults(AppIdentity::appBundleID).dictionary(), current.dictionary());
}

TEST_F(PrefsMigrationRun, StoredFalseFlagStopsTheMigration)
{
    Defaults legacy(AppIdentity::legacyDefaultsDomain);
    legacy.setValue(QStringLiteral("a"), 1);
    Defaults current(AppIdentity::appBundleID);
    current.setValue(kFlag, false);
    PrefsMigration::migrate(current, AppIdentity::legacyDefaultsDomain);
    EXPECT_EQ(current.dictionary(), (QVariantMap{{kFlag, false}}));
}

TEST_F(PrefsMigrationRun, OtherBundleIdentifierNeverMigrates)
{
    writeFile(scratch() + QStringLiteral("/Other.app/Contents/Info.plist"),
              "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>CFBundleIdentifier</key>"
              "<string>com.example.other</string></dict></plist>");
    Bundle::setMain(Bundle::atPath(scratch() + QStringLiteral("/Other.app")));
    ASSERT_EQ(AppIdentity::bundleID(), QStringLiteral("com.example.other"));
    Defaults legacy(AppIdentity::legacyDefaultsDomain);
    legacy.setValue(QStringLiteral("a"), 1);
    Defaults current(AppIdentity::appBundleID);
    PrefsMigration::migrate(current, AppIdentity::legacyDefaultsDomain);
    EXPECT_TRUE(current.dictionary().isEmpty());
    EXPECT_FALSE(QFile::exists(current.filePath()));
}

} // namespace
