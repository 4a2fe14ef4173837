#include "app/Shortcut.h"

#include "app/KeyNames.h"
#include "platform/KeyDownMonitor.h"
#include "platform/KeyboardLayout.h"

#include <QJsonDocument>
#include <gmock/gmock.h>

namespace {

using ::testing::ElementsAre;

class ShortcutTest : public ::testing::Test
{
protected:
    void TearDown() override { InputSources::reset(); }
};

// Keys are named as a PC keyboard labels them (Super is the Windows key), in a fixed order.
TEST_F(ShortcutTest, DisplayTextPutsModifiersInAFixedOrder)
{
    EXPECT_THAT(Shortcut(53, Shortcut::controlMask | Shortcut::shiftMask).displayText(),
                ElementsAre("Ctrl", "Shift", "Esc"));
    EXPECT_THAT(Shortcut(123, 256 + 512 + 2048 + 4096).displayText(), ElementsAre("Ctrl", "Alt", "Shift", "Super", "←"));
    EXPECT_THAT(Shortcut(14, 2304).displayText([](quint32 code) { return QString::number(code); }),
                ElementsAre("Alt", "Super", "14"));
    EXPECT_THAT(Shortcut(96, 0).displayText(), ElementsAre("F5"));
    EXPECT_EQ(Shortcut(125, 6400).displayString(), QStringLiteral("Ctrl+Alt+Super+↓"));
}

// The special keys by the words on their caps, and Qt's words for them (menus, tooltips) the same.
TEST_F(ShortcutTest, SpecialKeysAreNamedAsTheKeyboardLabelsThem)
{
    const QList<std::tuple<quint32, const char *, const char *>> cases = {
        {36, "Enter", "Return"},   {76, "Enter", "Enter"},  {48, "Tab", "Tab"},
        {51, "Backspace", "Backspace"}, {117, "Delete", "Del"}, {53, "Esc", "Esc"},
        {115, "Home", "Home"},     {119, "End", "End"},     {116, "PgUp", "PgUp"},
        {121, "PgDn", "PgDown"},   {49, "Boşluk", "Space"}, {123, "←", "Left"},
    };
    for (const auto &[code, name, qtWord] : cases) {
        EXPECT_EQ(KeyNames::name(code), QString::fromUtf8(name)) << code;
        EXPECT_EQ(KeyNames::qtKeyName(QString::fromLatin1(qtWord)), QString::fromUtf8(name)) << qtWord;
    }
    EXPECT_EQ(KeyNames::qtKeyName(u"Meta"), QStringLiteral("Super"));
    EXPECT_EQ(KeyNames::qtKeyName(u"Ctrl"), QStringLiteral("Ctrl"));
    EXPECT_EQ(KeyNames::qtKeyName(u"F5"), QString()) << "left to Qt";
}

TEST_F(ShortcutTest, TurkishLayoutNamesTheDottedAndDotlessI)
{
    InputSources::setCurrentLayout(KeyboardLayout::turkishQ());
    EXPECT_EQ(KeyNames::layoutName(34), QStringLiteral("I")) << "the key printing ı";
    EXPECT_EQ(KeyNames::layoutName(39), QStringLiteral("İ")) << "the key printing i";
    EXPECT_EQ(KeyNames::layoutName(41), QStringLiteral("Ş"));
    EXPECT_EQ(KeyNames::layoutName(47), QStringLiteral("Ç"));
    EXPECT_EQ(KeyNames::layoutName(10), QStringLiteral("\""));
    EXPECT_THAT(Shortcut(39, 6144).displayText(), ElementsAre("Ctrl", "Alt", "İ"));
    EXPECT_THAT(Shortcut(34, 6144).displayText(), ElementsAre("Ctrl", "Alt", "I"));
    // Special keys keep their names whatever the layout prints.
    EXPECT_EQ(KeyNames::layoutName(49), QStringLiteral("Boşluk"));
    EXPECT_EQ(KeyNames::layoutName(53), QStringLiteral("Esc"));
}

TEST_F(ShortcutTest, KeyCapsUpperCaseByTheLayoutsOwnLanguage)
{
    // Only the Turkish and Azerbaijani rules make i a dotted capital.
    const struct
    {
        const char *id;
        const char *cap;
    } cases[] = {
        {"com.apple.keylayout.US", "I"},   {"com.apple.keylayout.Turkish-QWERTY-PC", "İ"},
        {"xkb:us", "I"},                   {"xkb:de", "I"},
        {"xkb:tr", "İ"},                   {"xkb:tr(f)", "İ"},
        {"xkb:az", "İ"},
    };
    for (const auto &c : cases) {
        InputSources::setCurrentLayout(KeyboardLayout(QString::fromLatin1(c.id), QString::fromLatin1(c.id),
                                                      {{34, QStringLiteral("i")}, {41, QStringLiteral("ş")}}));
        EXPECT_EQ(KeyNames::layoutName(34), QString::fromUtf8(c.cap)) << c.id;
        EXPECT_EQ(KeyNames::layoutName(41), QStringLiteral("Ş")) << c.id;
    }
    InputSources::setCurrentLayout(KeyboardLayout::us());
    EXPECT_THAT(Shortcut(34, 2304).displayText(), ElementsAre("Alt", "Super", "I"));
}

TEST_F(ShortcutTest, KeyNamesFallBackWhenTheLayoutHasNothingUsable)
{
    EXPECT_EQ(KeyNames::name(10), QStringLiteral("#10"));
    EXPECT_EQ(KeyNames::name(34), QStringLiteral("I"));
    EXPECT_EQ(KeyNames::name(50), QStringLiteral("`"));
    EXPECT_EQ(KeyNames::name(76), QStringLiteral("Enter"));
    EXPECT_EQ(KeyNames::layoutName(10), QStringLiteral("§")) << "U.S. layout on an ISO keyboard";
    EXPECT_EQ(KeyNames::layoutName(12), QStringLiteral("Q"));
    EXPECT_EQ(KeyNames::layoutName(200), QStringLiteral("#200"));

    InputSources::setCurrentLayout(std::nullopt);
    EXPECT_EQ(KeyNames::layoutName(39), QStringLiteral("'"));
    EXPECT_EQ(KeyNames::layoutName(10), QStringLiteral("#10"));

    // A layout whose key prints only blanks or control characters shows the fallback name.
    InputSources::setCurrentLayout(KeyboardLayout(QStringLiteral("t"), QStringLiteral("t"),
                                                  {{0, QStringLiteral(" ")},
                                                   {1, QStringLiteral("a\u200B")},
                                                   {2, QStringLiteral("\x01")},
                                                   {3, QStringLiteral("ğğğğğ")}}));
    EXPECT_EQ(KeyNames::layoutName(0), QStringLiteral("A"));
    EXPECT_EQ(KeyNames::layoutName(1), QStringLiteral("S"));
    EXPECT_EQ(KeyNames::layoutName(2), QStringLiteral("D"));
    EXPECT_EQ(KeyNames::layoutName(3), QStringLiteral("ĞĞĞĞ")) << "at most four code units";
}

TEST_F(ShortcutTest, SpecialAndFunctionKeys)
{
    for (quint32 code : {123u, 124u, 125u, 126u, 36u, 76u, 48u, 49u, 51u, 117u, 53u, 115u, 119u, 116u, 121u})
        EXPECT_FALSE(KeyNames::isCharacterKey(code)) << code;
    const quint32 functionKeys[] = {122, 120, 99, 118, 96, 97, 98, 100, 101, 109, 103, 111, 105, 107, 113};
    for (int i = 0; i < 15; ++i) {
        EXPECT_TRUE(KeyNames::isFunctionKey(functionKeys[i]));
        EXPECT_EQ(KeyNames::name(functionKeys[i]), QStringLiteral("F%1").arg(i + 1));
    }
    EXPECT_TRUE(KeyNames::isCharacterKey(10));
    EXPECT_FALSE(KeyNames::isFunctionKey(53));
}

TEST_F(ShortcutTest, RecordableCombinations)
{
    const struct
    {
        Shortcut shortcut;
        bool recordable;
    } cases[] = {
        {{0, Shortcut::shiftMask}, false},
        {{0, 0}, false},
        {{0, Shortcut::optionMask}, true},
        {{96, 0}, true},
        {{53, 0}, false},
        {{53, Shortcut::shiftMask}, false},
        {{0, Shortcut::commandMask}, true},
        {{0, Shortcut::controlMask}, true},
        {{113, Shortcut::shiftMask}, true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.shortcut.isRecordable(), c.recordable)
            << c.shortcut.keyCode << "/" << c.shortcut.modifiers;
}

TEST_F(ShortcutTest, FromEventIgnoresCapsLockFunctionAndKeypad)
{
    const quint64 all = KeyDownEvent::commandFlag | KeyDownEvent::shiftFlag | KeyDownEvent::optionFlag |
                        KeyDownEvent::controlFlag;
    EXPECT_EQ(Shortcut::fromEvent(0, all), Shortcut(0, 6912));
    const quint64 noise =
        KeyDownEvent::capsLockFlag | KeyDownEvent::functionFlag | KeyDownEvent::numericPadFlag;
    EXPECT_EQ(Shortcut::fromEvent(0, KeyDownEvent::optionFlag | noise),
              Shortcut::fromEvent(0, KeyDownEvent::optionFlag));
    EXPECT_EQ(Shortcut::fromEvent(KeyDownEvent{40, KeyDownEvent::controlFlag | KeyDownEvent::optionFlag, {}}),
              Shortcut(40, 6144));
}

TEST_F(ShortcutTest, CodedFormNeedsBothKeys)
{
    const Shortcut s(14, 2304);
    EXPECT_EQ(Shortcut::fromJson(s.toJson()), s);
    const auto decode = [](const char *json) {
        return Shortcut::fromJson(QJsonDocument::fromJson(json).object());
    };
    EXPECT_EQ(decode(R"({"keyCode": 3, "modifiers": 6144})"), Shortcut(3, 6144));
    EXPECT_EQ(decode(R"({"keyCode": 3})"), std::nullopt);
    EXPECT_EQ(decode(R"({"modifiers": 6144})"), std::nullopt);
    EXPECT_EQ(decode(R"({"keyCode": "3", "modifiers": 6144})"), std::nullopt);
    EXPECT_EQ(decode(R"({"keyCode": -1, "modifiers": 6144})"), std::nullopt);
    EXPECT_EQ(decode(R"({"keyCode": 1.5, "modifiers": 6144})"), std::nullopt);
}

TEST_F(ShortcutTest, ControlCharacters)
{
    EXPECT_TRUE(KeyNames::hasControlCharacter(QStringLiteral("\t")));
    EXPECT_TRUE(KeyNames::hasControlCharacter(QStringLiteral("a\u200Eb"))); // Cf
    EXPECT_FALSE(KeyNames::hasControlCharacter(QStringLiteral("ı")));
    EXPECT_FALSE(KeyNames::hasControlCharacter(QString()));
}

} // namespace
