// The desktop's reduce-motion setting as its two sources write it: the XSETTINGS manager's
// property (bytes of another program) and KDE's kdeglobals.
#include "platform/ReduceMotion.h"

#include "TempHome.h"
#include "XSettingsBlob.h"
#include "platform/XSettings.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <sys/stat.h>

TEST(XSettingsParse, ReadsEveryTypeInEitherByteOrder)
{
    for (const bool bigEndian : {false, true}) {
        SCOPED_TRACE(bigEndian ? "most significant byte first" : "least significant byte first");
        const QByteArray bytes = XSettingsBlob(bigEndian, 0x01020304)
                                     .integer("Gtk/EnableAnimations", 0)
                                     .string("Net/ThemeName", "Adwaita-dark") // 12 bytes: no padding
                                     .string("Gtk/FontName", "Cantarell 11")  // padded
                                     .integer("Xft/DPI", -1)
                                     .color("Gtk/Color", {0x1111, 0x2222, 0x3333, 0xffff})
                                     .integer("Net/CursorBlinkTime", 1200)
                                     .bytes();
        const auto parsed = XSettings::parse(bytes);
        ASSERT_TRUE(parsed);
        EXPECT_EQ(parsed->serial, 0x01020304u);
        EXPECT_EQ(parsed->values.size(), 6);
        EXPECT_EQ(XSettings::integer(*parsed, "Gtk/EnableAnimations"), 0);
        EXPECT_EQ(XSettings::integer(*parsed, "Xft/DPI"), -1);
        EXPECT_EQ(XSettings::integer(*parsed, "Net/CursorBlinkTime"), 1200);
        EXPECT_EQ(parsed->values.value("Net/ThemeName").string, "Adwaita-dark");
        EXPECT_EQ(parsed->values.value("Gtk/FontName").string, "Cantarell 11");
        EXPECT_EQ(parsed->values.value("Gtk/Color").color,
                  (std::array<quint16, 4>{0x1111, 0x2222, 0x3333, 0xffff}));
        // A string is not an integer, and a name not there has none.
        EXPECT_FALSE(XSettings::integer(*parsed, "Net/ThemeName"));
        EXPECT_FALSE(XSettings::integer(*parsed, "Gtk/Missing"));
    }
}

TEST(XSettingsParse, RefusesBytesThatAreNotAWholeList)
{
    const QByteArray good =
        XSettingsBlob().string("Net/ThemeName", "Yaru").integer("Gtk/EnableAnimations", 0).bytes();
    ASSERT_TRUE(XSettings::parse(good));
    // Cut anywhere short of the end, the list is not read (and nothing is read past the cut).
    for (qsizetype length = 0; length < good.size(); ++length)
        EXPECT_FALSE(XSettings::parse(QByteArrayView(good.constData(), length))) << "cut at " << length;

    QByteArray badOrder = good;
    badOrder[0] = 2;
    QByteArray badType = good;
    badType[12] = 3; // the first setting's type
    QByteArray hugeString = good;
    // The first setting's string length, claimed as 4 GiB - 1: no wrap-around into a small one.
    const int lengthAt = 12 + 4 + 16 + 4; // header, type and name length, name, serial
    for (int i = 0; i < 4; ++i)
        hugeString[lengthAt + i] = char(0xff);
    struct Case
    {
        const char *what;
        QByteArray bytes;
    };
    const QList<Case> cases = {
        {"an unknown byte order", badOrder},
        {"an unknown type", badType},
        {"a string longer than the bytes", hugeString},
        {"more settings claimed than there are",
         XSettingsBlob().integer("Gtk/EnableAnimations", 0).claimCount(2).bytes()},
        {"a count of four billion over no settings", XSettingsBlob().claimCount(0xffffffffu).bytes()},
    };
    for (const Case &c : cases)
        EXPECT_FALSE(XSettings::parse(c.bytes)) << c.what;

    // Fewer claimed than there are: the rest is not read, and the list is whole.
    const auto fewer =
        XSettings::parse(XSettingsBlob().integer("A", 1).integer("B", 2).claimCount(1).bytes());
    ASSERT_TRUE(fewer);
    EXPECT_EQ(fewer->values.keys(), QList<QByteArray>{"A"});
}

TEST(ReduceMotionSources, AnswerFromTheManagersSettingsAndKdeGlobals)
{
    using ReduceMotion::fromXSettings;
    EXPECT_TRUE(fromXSettings(XSettings::parse(XSettingsBlob().integer("Gtk/EnableAnimations", 0).bytes())));
    EXPECT_FALSE(fromXSettings(XSettings::parse(XSettingsBlob().integer("Gtk/EnableAnimations", 1).bytes())));
    EXPECT_FALSE(fromXSettings(XSettings::parse(XSettingsBlob().integer("Net/ThemeName", 0).bytes())));
    EXPECT_FALSE(
        fromXSettings(XSettings::parse(XSettingsBlob().string("Gtk/EnableAnimations", "0").bytes())));
    EXPECT_FALSE(fromXSettings(std::nullopt));

    struct Case
    {
        const char *what;
        QByteArray text;
        bool reduce;
    };
    const QList<Case> cases = {
        {"factor 0 in [KDE]", "[General]\nColorScheme=BreezeDark\n\n[KDE]\nAnimationDurationFactor=0\n",
         true},
        {"spaces, CRLF and a float zero", "[KDE]\r\n  AnimationDurationFactor = 0.0 \r\n", true},
        {"an immutable marker", "[KDE]\nAnimationDurationFactor[$i]=0\n", true},
        {"slower animations", "[KDE]\nAnimationDurationFactor=0.5\n", false},
        {"a later line wins", "[KDE]\nAnimationDurationFactor=0\nAnimationDurationFactor=1\n", false},
        {"another group", "[KDE][Sub]\nAnimationDurationFactor=0\n[General]\nAnimationDurationFactor=0\n",
         false},
        {"a comment", "[KDE]\n# AnimationDurationFactor=0\n", false},
        {"no number", "[KDE]\nAnimationDurationFactor=\nAnimationDurationFactor=hızlı\n", false},
        {"a longer key", "[KDE]\nAnimationDurationFactorX=0\n", false},
        {"nothing", "", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ReduceMotion::fromKdeGlobals(c.text), c.reduce) << c.what;
}

TEST_F(TempHomeTest, ReduceMotionReadsKdeGlobalsOnlyAsARegularFile)
{
    const QString config = home() + QStringLiteral("/.config");
    EXPECT_FALSE(ReduceMotion::readKdeGlobals(config)); // missing
    writeFile(config + QStringLiteral("/kdeglobals"), "[KDE]\nAnimationDurationFactor=0\n");
    EXPECT_TRUE(ReduceMotion::readKdeGlobals(config));

    // A FIFO in its place is never opened for reading (that would wait for a writer).
    const QString other = scratch() + QStringLiteral("/other");
    ASSERT_TRUE(QDir().mkpath(other));
    ASSERT_EQ(::mkfifo(QFile::encodeName(other + QStringLiteral("/kdeglobals")).constData(), 0600), 0);
    EXPECT_FALSE(ReduceMotion::readKdeGlobals(other));
}
