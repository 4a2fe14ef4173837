#include "platform/ParsedKeylayout.h"

#include "WinKeysTestSupport.h"
#include "winkeys/KeyTable.h"
#include "winkeys/WinLayoutGenerator.h"

#include <gtest/gtest.h>

namespace {

using namespace WinKeysTest;

ParsedKeylayout readBack(WinLayoutID id, AltGrMode mode)
{
    const auto parsed =
        ParsedKeylayout::parse(WinLayoutGenerator::keylayoutXML(id, {MacKeyboardKind::iso, mode}));
    EXPECT_TRUE(parsed);
    return parsed.value_or(ParsedKeylayout());
}

TEST(ParsedKeylayout, WrittenFilesReadBackToTheSameKeys)
{
    for (WinLayoutID id : WinLayouts::allCases)
        for (AltGrMode mode : AltGrModes::allCases) {
            const ParsedKeylayout parsed = readBack(id, mode);
            EXPECT_EQ(parsed.name, WinLayouts::fileName(id));
            EXPECT_EQ(parsed.id, WinLayouts::keyboardID(id));
            EXPECT_EQ(parsed.maps.size(), 7);
            KeyTable fromFile(parsed, KLMods(KLMods::rightOption));
            EXPECT_EQ(fromFile.keys.value(49).value(KeyTable::Combo::base), " ");
            fromFile.keys.remove(49); // Space is left out of tables made from a Windows source
            const KeyTable fromSource(WinLayouts::source(id), MacKeyboardKind::iso);
            // A dead key read back carries its terminator, a Windows one its own character; the
            // tables here agree on both.
            EXPECT_EQ(fromFile, fromSource) << qPrintable(WinLayouts::toString(id));
        }
}

TEST(ParsedKeylayout, OptionKeysUnderBothAltGrModes)
{
    const QString deadDiaeresis = ParsedKeylayout::deadMarker + ch(0xA8);
    const ParsedKeylayout both = readBack(WinLayoutID::turkishQ, AltGrMode::bothOptions);
    const ParsedKeylayout right = readBack(WinLayoutID::turkishQ, AltGrMode::rightOptionOnly);
    EXPECT_EQ(both.symbol(33, KLMods::rightOption), deadDiaeresis);
    EXPECT_EQ(right.symbol(33, KLMods::rightOption), deadDiaeresis);
    EXPECT_EQ(both.symbol(33, KLMods::option), deadDiaeresis);
    EXPECT_EQ(right.symbol(33, KLMods::option), ch(0x11F));
    EXPECT_EQ(both.type(33, KLMods::option, 0, KLMods()), ch(0xE4));        // ¨ then a
    EXPECT_EQ(both.type(33, KLMods::option, 49, KLMods()), ch(0xA8));       // ¨ then space
    EXPECT_EQ(both.type(33, KLMods::option, 12, KLMods()), ch(0xA8) + "q"); // no composition
    EXPECT_EQ(both.symbol(12, KLMods::control), ch(0x11));
}

TEST(KLMods, Matching)
{
    const int shift = KLMods::shift, rshift = KLMods::rightShift, caps = KLMods::caps, opt = KLMods::option;
    struct Case
    {
        const char *keys;
        int held;
        bool matches;
    } cases[] = {
        {"anyShift caps?", shift, true},
        {"anyShift caps?", rshift, true},
        {"anyShift caps?", shift | rshift, true},
        {"anyShift caps?", shift | caps, true},
        {"anyShift caps?", rshift | caps, true},
        {"anyShift caps?", caps, false},
        {"anyShift caps?", shift | opt, false},
        {"anyShift caps?", 0, false},
        {"caps", caps, true},
        {"caps", caps | shift, false},
        {"caps", 0, false},
        {"", 0, true},
        {"", shift, false},
        {"bogus?", 0, false},
        {"command anyShift? caps? anyOption? anyControl?", KLMods::command | KLMods::rightControl, true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(KLMods::matches(QString::fromLatin1(c.keys), KLMods(c.held)), c.matches)
            << c.keys << " " << c.held;
}

TEST(ParsedKeylayout, EntitiesAndComments)
{
    EXPECT_EQ(ParsedKeylayout::decodeEntities("&amp;&#x41;&#66;&bogus;&"), "&AB&");
    EXPECT_EQ(ParsedKeylayout::decodeEntities("&#xD800;x"), "x");
    EXPECT_EQ(ParsedKeylayout::decodeEntities("plain"), "plain");

    const auto parsed = ParsedKeylayout::parse(
        "<keyboard id=\"-5\" name=\"A&amp;B\"><!-- a > b --><keyMapSet><keyMap index=\"0\">"
        "<key code=\"1\" output=\"&#x001B;\"/></keyMap></keyMapSet></keyboard>");
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->name, "A&B");
    EXPECT_EQ(parsed->id, -5);
    EXPECT_EQ(parsed->maps.value(0).value(1).output, ch(0x1B));
}

TEST(ParsedKeylayout, MalformedFilesStopWithTheirReason)
{
    struct Case
    {
        const char *text;
        const char *reason;
    } cases[] = {
        {"<keyboard", "kapanmayan etiket"},
        {"<keyboard name=x>", "öznitelik"},
        {"<keyboard name=\"x>", "öznitelik"},
        {"<modifier keys=\"\"/>", "modifier"},
        {"<keyMapSelect mapIndex=\"1\"><modifier/>", "modifier"},
        {"<keyMap index=\"\">", "keyMap index"},
        {"<key code=\"1\"/>", "key"},
        {"<keyMap index=\"0\"><key code=\"x\"/>", "key"},
        {"<action>", "action"},
        {"<when output=\"a\"/>", "when"},
    };
    for (const Case &c : cases) {
        ParsedKeylayout::ParseError error;
        EXPECT_FALSE(ParsedKeylayout::parse(QString::fromUtf8(c.text), &error)) << c.text;
        EXPECT_EQ(error.reason, QString::fromUtf8(c.reason)) << c.text;
    }
}

} // namespace
