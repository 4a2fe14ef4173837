#include "WinKeysTestSupport.h"
#include "winkeys/WinKLC.h"
#include "winkeys/WinKLCParser.h"
#include "winkeys/WinLayoutID.h"

#include <gtest/gtest.h>

namespace {

using namespace WinKeysTest;

TEST(WinKLC, EmbeddedTextsKeepTheirExactForm)
{
    struct Case
    {
        const QString &text;
        qsizetype bytes;
    } cases[] = {{WinKLC::turkishQ(), 1615}, {WinKLC::turkishF(), 1815}, {WinKLC::usEnglish(), 814}};
    for (const Case &c : cases) {
        const QByteArray utf8 = c.text.toUtf8();
        EXPECT_EQ(utf8.size(), c.bytes);
        EXPECT_FALSE(utf8.endsWith('\n'));
        EXPECT_FALSE(utf8.contains('\r'));
        EXPECT_FALSE(utf8.contains("\t\t"));
        EXPECT_FALSE(utf8.contains(' '));
    }
    for (WinLayoutID id : WinLayouts::allCases)
        EXPECT_EQ(WinLayouts::source(id).keys.size(), 50) << qPrintable(WinLayouts::toString(id));
}

TEST(WinKLCParser, ReadsTheTurkishQTableAsWritten)
{
    const WinLayoutSource q = WinLayouts::source(WinLayoutID::turkishQ);
    const WinKeyEntry &g = q.keys.value(0x1a);
    EXPECT_EQ(g.vk, "OEM_4");
    EXPECT_EQ(g.outputs.value(0), (WinKeyOutput{ch(0x11F), false}));
    EXPECT_EQ(g.outputs.value(1), (WinKeyOutput{ch(0x11E), false}));
    EXPECT_EQ(g.outputs.value(6), (WinKeyOutput{ch(0xA8), true}));
    EXPECT_EQ(g.outputs.value(2), (WinKeyOutput{ch(0x1B), false}));
    EXPECT_FALSE(g.outputs.contains(7));

    const WinKeyEntry &i = q.keys.value(0x17);
    EXPECT_EQ(i.cap, 5);
    EXPECT_EQ(i.outputs.value(0).text, ch(0x131));
    EXPECT_EQ(i.outputs.value(1).text, "I");
    EXPECT_EQ(i.outputs.value(6).text, "i");
    EXPECT_EQ(i.outputs.value(7).text, ch(0x130));
    EXPECT_EQ(q.deadKeys.size(), 5);
    EXPECT_EQ(q.deadKeys.value("^").value(" "), "^");
    EXPECT_EQ(q.deadKeys.value(ch(0xB4)).value(ch(0x130)), ch(0xCD));
    EXPECT_EQ(WinLayouts::source(WinLayoutID::turkishF).deadKeys.value(ch(0xA8)).size(), 14);
    EXPECT_TRUE(WinLayouts::source(WinLayoutID::usEnglish).deadKeys.isEmpty());
}

TEST(WinKLCParser, EdgeCases)
{
    struct Case
    {
        const char *name;
        QString text;
        std::function<void(const WinLayoutSource &)> check;
    };
    const Case cases[] = {
        {"empty", "",
         [](const WinLayoutSource &s) {
             EXPECT_TRUE(s.keys.isEmpty());
             EXPECT_TRUE(s.deadKeys.isEmpty());
         }},
        {"deadkey without code point ignores its lines", "DEADKEY\n0061\t00e2\nDEADKEY\tzz\n0061\t00e2",
         [](const WinLayoutSource &s) { EXPECT_TRUE(s.deadKeys.isEmpty()); }},
        {"second deadkey table replaces the first", "DEADKEY\t005e\n0061\t00e2\nDEADKEY\t005e\n0065\t00ea",
         [](const WinLayoutSource &s) {
             EXPECT_EQ(s.deadKeys.value("^").size(), 1);
             EXPECT_EQ(s.deadKeys.value("^").value("e"), ch(0xEA));
         }},
        {"dead outputs long and short", "SHIFTSTATE\n0\n1\nLAYOUT\n04\t3\t0\t005e@\t^@",
         [](const WinLayoutSource &s) {
             EXPECT_EQ(s.keys.value(4).outputs.value(0), (WinKeyOutput{"^", true}));
             EXPECT_EQ(s.keys.value(4).outputs.value(1), (WinKeyOutput{"^", true}));
         }},
        {"surrogate is literal text", "SHIFTSTATE\n0\nLAYOUT\n10\tQ\t1\td800",
         [](const WinLayoutSource &s) { EXPECT_EQ(s.keys.value(0x10).outputs.value(0).text, "d800"); }},
        {"missing states and -1", "SHIFTSTATE\n0\n1\n6\n2\nLAYOUT\n39\tSPACE\t0\t0020\t0020\t-1\t0020",
         [](const WinLayoutSource &s) {
             EXPECT_EQ(s.keys.value(0x39).outputs.keys(), (QList<int>{0, 1, 2}));
         }},
        {"fields beyond the list and short rows", "SHIFTSTATE\n0\nLAYOUT\n10\tQ\t1\tq\tQ\n11\tW\n12\tE\t1",
         [](const WinLayoutSource &s) {
             EXPECT_EQ(s.keys.value(0x10).outputs.size(), 1);
             EXPECT_FALSE(s.keys.contains(0x11));
             EXPECT_TRUE(s.keys.contains(0x12));
             EXPECT_TRUE(s.keys.value(0x12).outputs.isEmpty());
         }},
        {"comments and blanks", "// head\nDEADKEY 005e // caret\n0061  00e2 // a\n/0065\t00ea",
         [](const WinLayoutSource &s) {
             EXPECT_EQ(s.deadKeys.value("^"), (QMap<QString, QString>{{"a", ch(0xE2)}}));
         }},
        {"keywords only upper case and first", "layout\n10\tQ\t1\tq\nX\tLAYOUT",
         [](const WinLayoutSource &s) { EXPECT_TRUE(s.keys.isEmpty()); }},
        {"unreadable scan code or caps flag", "SHIFTSTATE\n0\nLAYOUT\nzz\tQ\t1\tq\n10\tQ\tx\tq",
         [](const WinLayoutSource &s) { EXPECT_TRUE(s.keys.isEmpty()); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.check(WinKLCParser::parse(c.text));
    }
}

TEST(WinLayoutID, NamesAndIdentifiers)
{
    EXPECT_EQ(WinLayouts::displayName(WinLayoutID::turkishQ),
              QString::fromUtf8("Türkçe Q (Windows) — Tessaran"));
    EXPECT_EQ(WinLayouts::englishName(WinLayoutID::usEnglish),
              QString::fromUtf8("U.S. English (Windows) — Tessaran"));
    EXPECT_EQ(WinLayouts::keyboardID(WinLayoutID::turkishQ), -29341);
    EXPECT_EQ(WinLayouts::keyboardID(WinLayoutID::usEnglish), -29343);
    EXPECT_EQ(WinLayouts::inputSourceID(WinLayoutID::turkishF), "tessaran(turkishF)");
    EXPECT_EQ(WinLayouts::fromString("usEnglish"), WinLayoutID::usEnglish);
    EXPECT_EQ(WinLayouts::fromString("turkishq"), std::nullopt);
    EXPECT_EQ(WinLayouts::fromString(""), std::nullopt);
}

} // namespace
