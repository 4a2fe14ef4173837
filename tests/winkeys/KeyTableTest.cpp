#include "winkeys/KeyTable.h"

#include "WinKeysTestSupport.h"
#include "winkeys/WinLayoutGenerator.h"
#include "winkeys/WinLayoutID.h"

#include <gtest/gtest.h>

namespace {

using namespace WinKeysTest;

const QString skull = ch(0x2620);

KeyTable winTable(WinLayoutID id, MacKeyboardKind kind = MacKeyboardKind::iso)
{
    return KeyTable(WinLayouts::source(id), kind);
}

TEST(KeyTable, LabelsOfTurkishQ)
{
    const KeyTable q = winTable(WinLayoutID::turkishQ);
    struct Case
    {
        QString symbol;
        bool windowsNames;
        std::optional<QString> label;
    } cases[] = {
        {"@", true, "AltGr+Q"},
        {"@", false, QString::fromUtf8("⌥Q")},
        {"{", true, "AltGr+7"},
        {"^", true, QString::fromUtf8("Shift+3 → Boşluk")},
        {"^", false, QString::fromUtf8("⇧3 → Boşluk")},
        {"|", true, "AltGr+-"},
        {"<", true, "<"},
        {QString::fromUtf8("€"), true, "AltGr+E"},
        {ch(0x131), true, "I"},
        {"i", true, QString::fromUtf8("İ")},
        {QString::fromUtf8("İ"), true, QString::fromUtf8("Shift+İ")},
        {ch(0x15F), true, QString::fromUtf8("Ş")},
        {QString::fromUtf8("ж"), true, std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(q.label(c.symbol, c.windowsNames), c.label) << qPrintable(c.symbol);

    const auto caret = q.find("^");
    ASSERT_TRUE(caret);
    EXPECT_EQ(caret->keyCode, 20);
    EXPECT_EQ(caret->combo, KeyTable::Combo::shift);
    EXPECT_TRUE(caret->dead);
    EXPECT_EQ(q.keys.value(33).value(KeyTable::Combo::alt), skull + ch(0xA8));
}

TEST(KeyTable, BuiltFromWindowsSources)
{
    for (WinLayoutID id : WinLayouts::allCases) {
        KeyTable iso = winTable(id, MacKeyboardKind::iso);
        KeyTable ansi = winTable(id, MacKeyboardKind::ansi);
        EXPECT_FALSE(iso.keys.contains(49));
        EXPECT_FALSE(iso.keys.contains(65));
        EXPECT_EQ(iso.keys.size(), 48);
        EXPECT_EQ(iso.keys.value(10), ansi.keys.value(50));
        EXPECT_EQ(iso.keys.value(50), ansi.keys.value(10));
        iso.keys.remove(10), iso.keys.remove(50), ansi.keys.remove(10), ansi.keys.remove(50);
        EXPECT_EQ(iso, ansi);
    }
    const KeyTable us = winTable(WinLayoutID::usEnglish);
    for (const auto &combos : us.keys) {
        EXPECT_EQ(combos.size(), 4);
        EXPECT_EQ(combos.value(KeyTable::Combo::alt), "");
        EXPECT_EQ(combos.value(KeyTable::Combo::shiftAlt), "");
    }
    EXPECT_EQ(us.label("@", true), "Shift+2");
    EXPECT_EQ(KeyTable::developerSymbols().size(), 18);
    EXPECT_TRUE(KeyTable::isCharacterKey(50));
    EXPECT_FALSE(KeyTable::isCharacterKey(36));
    EXPECT_FALSE(KeyTable::isCharacterKey(64));
}

} // namespace
