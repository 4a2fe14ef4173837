#include "platform/Defaults.h"

#include "DamagedFiles.h"
#include "TempHome.h"
#include "platform/FileSystem.h"
#include "platform/PropertyList.h"
#include "platform/SettingKey.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

using DefaultsTest = TempHomeTest;

TEST_F(DefaultsTest, AFileThatCannotBeReadIsSetAsideNeverWrittenOver)
{
    const QByteArray good = *PropertyList::toXml(QVariantMap{{QStringLiteral("kept"), true}});
    using DamagedFiles::Kind;
    const DamagedFiles::Case cases[] = {
        {"truncated", Kind::bytes, good.left(good.size() / 2)},
        {"garbage", Kind::bytes, QByteArray("\x89PNG\r\n\x1a\n not a property list")},
        {"the wrong type", Kind::bytes, *PropertyList::toXml(QVariantList{1, 2})},
        {"mode 000", Kind::unreadable, good},
        {"a FIFO", Kind::fifo, {}},
        {"a link to /dev/zero", Kind::zeroLink, {}},
        {"a folder", Kind::folder, {}},
    };
    int index = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        if (!DamagedFiles::applies(c))
            continue;
        const QString domain = QStringLiteral("test.damaged%1").arg(++index);
        const QString path =
            home() + QStringLiteral("/.config/tessaran/") + domain + QStringLiteral(".plist");
        ASSERT_TRUE(DamagedFiles::make(c, path));

        Defaults d(domain);
        EXPECT_TRUE(d.dictionary().isEmpty());
        EXPECT_FALSE(d.persistentDomain(domain));
        EXPECT_TRUE(DamagedFiles::setAside(path).isEmpty()) << "nothing moves before a write";

        d.setValue(QStringLiteral("new"), 1);
        d.setValue(QStringLiteral("newer"), 2);
        const QStringList aside = DamagedFiles::setAside(path);
        ASSERT_EQ(aside.size(), 1) << "moved aside once";
        EXPECT_TRUE(
            DamagedFiles::keptAsMade(c, QFileInfo(path).absolutePath() + QLatin1Char('/') + aside.first()));
        EXPECT_EQ(Defaults(domain).dictionary().keys(),
                  (QStringList{QStringLiteral("new"), QStringLiteral("newer")}));
    }
}

TEST_F(DefaultsTest, AnotherProgramsDomainIsReadThroughALinkButNeverFromAFifo)
{
    const QString folder = home() + QStringLiteral("/Library/Preferences");
    writeFile(scratch() + QStringLiteral("/real.plist"),
              *PropertyList::toXml(QVariantMap{{QStringLiteral("a"), 1}}));
    QDir().mkpath(folder);
    ASSERT_EQ(::symlink(QFile::encodeName(scratch() + QStringLiteral("/real.plist")).constData(),
                        QFile::encodeName(folder + QStringLiteral("/linked.plist")).constData()),
              0);
    ASSERT_EQ(::mkfifo(QFile::encodeName(folder + QStringLiteral("/pipe.plist")).constData(), 0600), 0);
    EXPECT_EQ(Defaults::otherProgramsFolder(), folder);
    const Defaults own(QStringLiteral("own"), Defaults::otherProgramsFolder());
    EXPECT_EQ(own.persistentDomain(QStringLiteral("linked")),
              (QVariantMap{{QStringLiteral("a"), qlonglong(1)}}));
    EXPECT_FALSE(own.persistentDomain(QStringLiteral("pipe")));
}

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
        {QStringLiteral("date"),
         QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC)}, // XML dates carry whole seconds,
        {QStringLiteral("array"), QVariantList{1, QStringLiteral("a"), true}},
        {QStringLiteral("dict"), QVariantMap{{QStringLiteral("k"), QVariantList{}}}},
    };
    {
        Defaults d(QStringLiteral("test.domain"));
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            d.setValue(it.key(), it.value());
    }
    Defaults back(QStringLiteral("test.domain"));
    EXPECT_EQ(back.filePath(), home() + QStringLiteral("/.config/tessaran/test.domain.plist"));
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
    EXPECT_EQ(back.intValue(QStringLiteral("flag"), 7), 7);        // nor a Boolean a number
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

// A row reads its default while nothing is stored, writes nothing to read it, judges what is
// stored only through its parser, and writes only what its store can encode.
TEST_F(DefaultsTest, ASettingRowIsTheOneReadingAndWritingOfItsKey)
{
    Defaults d(QStringLiteral("test.rows"));
    QSignalSpy spy(&d, &Defaults::changed);
    const SettingKey<bool> strict{QStringLiteral("strict"), true, &SettingParse::strictBool};
    EXPECT_TRUE(strict.read(d));
    EXPECT_FALSE(d.contains(strict.name()));
    d.setValue(strict.name(), QStringLiteral("NO"));
    EXPECT_TRUE(strict.read(d)) << "a text is no Boolean for this row";
    EXPECT_TRUE(strict.change(d, false));
    EXPECT_FALSE(strict.change(d, false)) << "the same value is not written again";
    EXPECT_EQ(spy.count(), 2);
    EXPECT_EQ(Defaults(QStringLiteral("test.rows")).value(strict.name()), QVariant(false));

    // A store that cannot encode leaves what is stored.
    const SettingKey<int> evenOnly{QStringLiteral("even"), 0,
                                   +[](const QVariant &stored, const int &) { return stored.toInt(); },
                                   +[](const int &value) { return value % 2 ? QVariant() : QVariant(value); }};
    evenOnly.write(d, 4);
    evenOnly.write(d, 5);
    EXPECT_EQ(evenOnly.read(d), 4);
    evenOnly.clear(d);
    EXPECT_FALSE(d.contains(evenOnly.name()));
}

TEST_F(DefaultsTest, TheSharedParsersTakeOnlyTheirForm)
{
    const QStringList fallback{QStringLiteral("fallback")};
    const struct
    {
        const char *name;
        QVariant stored;
        QStringList texts;
    } lists[] = {
        {"list of texts", QVariantList{QStringLiteral("a"), QStringLiteral("b")}, {"a", "b"}},
        {"string list", QStringList{QStringLiteral("a")}, {"a"}},
        {"empty list", QVariantList{}, {}},
        {"a number among texts voids it", QVariantList{QStringLiteral("a"), 1}, fallback},
        {"a text alone is no list", QStringLiteral("a"), fallback},
        {"a number", 5, fallback},
    };
    for (const auto &c : lists)
        EXPECT_EQ(SettingParse::textList(c.stored, fallback), c.texts) << c.name;
    EXPECT_EQ(SettingParse::bytes(QByteArray("\x01\x02"), {}), QByteArray("\x01\x02"));
    EXPECT_EQ(SettingParse::text(5, QStringLiteral("home")), QStringLiteral("home"));
    EXPECT_TRUE(SettingParse::platformBool(QStringLiteral(" yes "), false));
    EXPECT_FALSE(SettingParse::strictBool(1, false));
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
    writeFile(home() + QStringLiteral("/.config/tessaran/test.bad.plist"), "not a plist");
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
    writeFile(home() + QStringLiteral("/.config/tessaran/test.bin.plist"), binary);
    Defaults d(QStringLiteral("test.bin"));
    EXPECT_EQ(d.value(QStringLiteral("a")), QVariant(true));
}

TEST_F(DefaultsTest, FileIsPrivateToTheUser)
{
    Defaults d(QStringLiteral("test.mode"));
    d.setValue(QStringLiteral("a"), 1);
    struct stat st
    {
    };
    ASSERT_EQ(::stat(QFile::encodeName(d.filePath()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

} // namespace
