#include "platform/Defaults.h"

#include "platform/FileSystem.h"

#include "TempHome.h"

#include <QDateTime>
#include <QFile>
#include <QSignalSpy>

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

using DefaultsTest = TempHomeTest;

TEST_F(DefaultsTest, EveryValueTypeSurvivesTheFileRoundTrip)
{
    const QVariantMap values{
        {QStringLiteral("true"), true},
        {QStringLiteral("false"), false},
        {QStringLiteral("zero"), 0},
        {QStringLiteral("one"), 1},
        {QStringLiteral("negative"), -42},
        {QStringLiteral("big"), qlonglong(1) << 40},
        {QStringLiteral("real"), 2.5},
        {QStringLiteral("text"), QStringLiteral("Şğüİı <&>")},
        {QStringLiteral("data"), QByteArray("\x00\x01\xff", 3)},
        {QStringLiteral("date"), QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC)}, // XML dates carry whole seconds,
        {QStringLiteral("array"), QVariantList{1, QStringLiteral("a"), true}},
        {QStringLiteral("dict"), QVariantMap{{QStringLiteral("k"), QVariantList{}}}},
    };
    {
        Defaults d(QStringLiteral("test.domain"));
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            d.setValue(it.key(), it.value());
    }
    Defaults back(QStringLiteral("test.domain"));
    EXPECT_EQ(back.filePath(), home() + QStringLiteral("/Library/Preferences/test.domain.plist"));
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        SCOPED_TRACE(it.key().toStdString());
        const QVariant v = back.value(it.key());
        if (it.value().metaType().id() == QMetaType::Int) {
            EXPECT_EQ(v.metaType().id(), QMetaType::LongLong);
            EXPECT_EQ(v.toLongLong(), it.value().toLongLong());
        } else {
            EXPECT_EQ(v, it.value());
        }
    }
}

TEST_F(DefaultsTest, BooleanIsNeverANumber)
{
    Defaults d(QStringLiteral("test.bool"));
    d.setValue(QStringLiteral("flag"), true);
    d.setValue(QStringLiteral("number"), 1);
    Defaults back(QStringLiteral("test.bool"));
    EXPECT_EQ(back.value(QStringLiteral("flag")).metaType().id(), QMetaType::Bool);
    EXPECT_NE(back.value(QStringLiteral("number")).metaType().id(), QMetaType::Bool);
    EXPECT_TRUE(back.boolValue(QStringLiteral("flag")));
    EXPECT_FALSE(back.boolValue(QStringLiteral("number"), false)); // a number is not a Boolean
    EXPECT_EQ(back.intValue(QStringLiteral("flag"), 7), 7);       // nor a Boolean a number
}

TEST_F(DefaultsTest, RemoveSignalsAndPersists)
{
    Defaults d(QStringLiteral("test.remove"));
    QSignalSpy spy(&d, &Defaults::changed);
    d.setValue(QStringLiteral("a"), 1);
    d.remove(QStringLiteral("a"));
    d.remove(QStringLiteral("a")); // nothing to remove, no signal
    EXPECT_EQ(spy.count(), 2);
    EXPECT_FALSE(Defaults(QStringLiteral("test.remove")).contains(QStringLiteral("a")));
}

TEST_F(DefaultsTest, PersistentDomainOfAnotherDomain)
{
    Defaults d(QStringLiteral("test.one"));
    EXPECT_FALSE(d.persistentDomain(QStringLiteral("test.two")).has_value());
    EXPECT_FALSE(d.persistentDomain(QStringLiteral("test.one")).has_value());
    Defaults(QStringLiteral("test.two")).setValue(QStringLiteral("k"), QStringLiteral("v"));
    EXPECT_EQ(d.persistentDomain(QStringLiteral("test.two")),
              std::optional<QVariantMap>(QVariantMap{{QStringLiteral("k"), QStringLiteral("v")}}));
}

TEST_F(DefaultsTest, CorruptFileReadsAsEmptyAndIsNotFatal)
{
    writeFile(home() + QStringLiteral("/Library/Preferences/test.bad.plist"), "not a plist");
    Defaults d(QStringLiteral("test.bad"));
    EXPECT_TRUE(d.dictionary().isEmpty());
    d.setValue(QStringLiteral("a"), true);
    EXPECT_TRUE(Defaults(QStringLiteral("test.bad")).boolValue(QStringLiteral("a")));
}

TEST_F(DefaultsTest, ReadsBinaryPropertyLists)
{
    // "bplist00" with a one-entry dictionary {"a": true}, written by hand.
    const QByteArray binary = QByteArray::fromHex(
        "62706c6973743030d10102516109080b0d0000000000000101000000000000000300000000000000000000000000000"
        "00e");
    writeFile(home() + QStringLiteral("/Library/Preferences/test.bin.plist"), binary);
    Defaults d(QStringLiteral("test.bin"));
    EXPECT_EQ(d.value(QStringLiteral("a")), QVariant(true));
}

TEST_F(DefaultsTest, FileIsPrivateToTheUser)
{
    Defaults d(QStringLiteral("test.mode"));
    d.setValue(QStringLiteral("a"), 1);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(d.filePath()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

} // namespace
