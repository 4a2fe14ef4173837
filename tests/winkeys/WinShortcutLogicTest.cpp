#include "winkeys/WinShortcutLogic.h"

#include "app/Shortcut.h"

#include <gtest/gtest.h>

namespace {

using WinShortcutLogic::Combo;
namespace Key = WinShortcutLogic::Key;
constexpr qint64 S = WinMods::shift, C = WinMods::control, O = WinMods::option, M = WinMods::command,
                 F = WinMods::function;
constexpr qint64 keyC = 8, keyZ = 6, keyL = 37, keyQ = 12, keySpace = 49;

WinShortcutOptions optionsWith(bool swap, bool homeEnd, bool ctrlBackspace)
{
    WinShortcutOptions o;
    o.swapCtrlCmd = swap;
    o.homeEnd = homeEnd;
    o.ctrlBackspace = ctrlBackspace;
    return o;
}

TEST(WinShortcutLogic, RulesInOrder)
{
    const WinShortcutOptions all = optionsWith(true, true, true);
    const WinShortcutOptions noSwap = optionsWith(false, true, true);
    const WinShortcutOptions swapOnly = optionsWith(true, false, false);
    const QSet<Combo> ownShortcut{Combo{keyQ, WinMods(C | O)}};
    struct Case
    {
        const char *name;
        qint64 code;
        qint64 mods;
        std::optional<QString> front;
        const WinShortcutOptions &options;
        QSet<Combo> active;
        std::optional<Combo> expected;
    } cases[] = {
        {"Home", Key::home, F, {}, all, {}, Combo{Key::left, WinMods(F | M)}},
        {"End", Key::end, F, {}, all, {}, Combo{Key::right, WinMods(F | M)}},
        {"Control+Home", Key::home, C | F, {}, all, {}, Combo{Key::up, WinMods(F | M)}},
        {"Control+End", Key::end, C | F, {}, all, {}, Combo{Key::down, WinMods(F | M)}},
        {"Shift+Home", Key::home, S | F, {}, all, {}, Combo{Key::left, WinMods(S | F | M)}},
        {"Home without function flag", Key::home, 0, {}, all, {}, Combo{Key::left, WinMods(M)}},
        {"Option+Home is no conversion", Key::home, O | F, {}, noSwap, {}, std::nullopt},
        {"Command+Home swaps to Control+Home",
         Key::home,
         M | F,
         {},
         all,
         {},
         Combo{Key::home, WinMods(C | F)}},
        {"Home/End without swap", Key::end, 0, {}, noSwap, {}, Combo{Key::right, WinMods(M)}},
        {"Control+Backspace", Key::deleteKey, C, {}, all, {}, Combo{Key::deleteKey, WinMods(O)}},
        {"Control+Delete", Key::forwardDelete, C | F, {}, all, {}, Combo{Key::forwardDelete, WinMods(O | F)}},
        {"word delete without swap",
         Key::deleteKey,
         C | S,
         {},
         noSwap,
         {},
         Combo{Key::deleteKey, WinMods(O | S)}},
        {"Control+Option+Backspace swaps",
         Key::deleteKey,
         C | O,
         {},
         all,
         {},
         Combo{Key::deleteKey, WinMods(M | O)}},
        {"Control+Option+Backspace without swap", Key::deleteKey, C | O, {}, noSwap, {}, std::nullopt},
        {"Control+Left", Key::left, C | F, {}, swapOnly, {}, Combo{Key::left, WinMods(O | F)}},
        {"Control+Shift+Right",
         Key::right,
         C | S | F,
         {},
         swapOnly,
         {},
         Combo{Key::right, WinMods(O | S | F)}},
        {"Control+Option+Left", Key::left, C | O | F, {}, swapOnly, {}, Combo{Key::left, WinMods(O | F)}},
        {"Command+Left", Key::left, M | F, {}, swapOnly, {}, Combo{Key::left, WinMods(C | F)}},
        {"Control+C", keyC, C, {}, swapOnly, {}, Combo{keyC, WinMods(M)}},
        {"Control+Shift+Z", keyZ, C | S, {}, swapOnly, {}, Combo{keyZ, WinMods(M | S)}},
        {"Command+L", keyL, M, {}, swapOnly, {}, Combo{keyL, WinMods(C)}},
        {"Control+Tab", Key::tab, C, {}, swapOnly, {}, std::nullopt},
        {"Command+Tab", Key::tab, M, {}, swapOnly, {}, std::nullopt},
        {"Control+Command+Q", keyQ, C | M, {}, swapOnly, {}, std::nullopt},
        {"plain key", keyQ, 0, {}, swapOnly, {}, std::nullopt},
        {"swap off", keyC, C, {}, noSwap, {}, std::nullopt},
        {"excepted terminal", Key::home, F, QString("com.apple.Terminal"), all, {}, std::nullopt},
        {"excepted terminal, word delete",
         Key::deleteKey,
         C,
         QString("net.kovidgoyal.kitty"),
         all,
         {},
         std::nullopt},
        {"exception is case-sensitive",
         keyC,
         C,
         QString("com.apple.terminal"),
         all,
         {},
         Combo{keyC, WinMods(M)}},
        {"own shortcut passes", keyQ, C | O, {}, all, ownShortcut, std::nullopt},
        {"own shortcut ignores function", keyQ, C | O | F, {}, all, ownShortcut, std::nullopt},
        {"not the own shortcut", keyQ, C, {}, all, ownShortcut, Combo{keyQ, WinMods(M)}},
        {"marked space untouched by rules elsewhere",
         keySpace,
         M,
         {},
         swapOnly,
         {},
         Combo{keySpace, WinMods(C)}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(WinShortcutLogic::remap(c.code, WinMods(c.mods), c.front, c.options, c.active), c.expected)
            << c.name;
}

TEST(WinShortcutLogic, LoneWindowsKey)
{
    struct Step
    {
        qint64 mods;
        double at;
        bool fires;
    };
    const struct
    {
        const char *name;
        std::vector<Step> steps;
    } cases[] = {
        {"half a second counts", {{M, 1.0, false}, {0, 1.5, true}}},
        {"0.6 s is too long", {{M, 1.0, false}, {0, 1.6, false}}},
        {"function flag ignored", {{M | F, 1.0, false}, {F, 1.2, true}}},
        {"first time kept", {{M, 1.0, false}, {M, 1.4, false}, {0, 1.55, false}}},
        {"Shift joins", {{M, 1.0, false}, {M | S, 1.1, false}, {0, 1.2, false}}},
        {"other modifier alone", {{C, 1.0, false}, {0, 1.1, false}}},
        {"release without press", {{0, 1.0, false}}},
    };
    for (const auto &c : cases) {
        WinKeyTapState state;
        for (const Step &step : c.steps)
            EXPECT_EQ(state.update(WinMods(step.mods), step.at), step.fires) << c.name << " at " << step.at;
    }
    WinKeyTapState state;
    state.update(WinMods(M), 1.0);
    state.reset();
    EXPECT_FALSE(state.update(WinMods(0), 1.1));
}

TEST(WinShortcutOptions, Decoding)
{
    const auto empty = WinShortcutOptions::fromJson("{}");
    ASSERT_TRUE(empty);
    EXPECT_EQ(*empty, WinShortcutOptions());
    EXPECT_EQ(empty->exceptions.size(), 7);
    EXPECT_FALSE(empty->anyEnabled());

    const auto noExceptions =
        WinShortcutOptions::fromJson(R"({"exceptions": [], "winKey": "launchpad", "homeEnd": null})");
    ASSERT_TRUE(noExceptions);
    EXPECT_TRUE(noExceptions->exceptions.isEmpty());
    EXPECT_EQ(noExceptions->winKey, WinKeyAction::launchpad);
    EXPECT_TRUE(noExceptions->needsFlags());
    EXPECT_FALSE(noExceptions->homeEnd);

    for (const char *bad : {R"({"winKey": "start"})", R"({"swapCtrlCmd": 1})", R"({"exceptions": "x"})",
                            R"({"exceptions": [1]})", "[]", "garbage"})
        EXPECT_FALSE(WinShortcutOptions::fromJson(bad)) << bad;

    WinShortcutOptions options;
    options.swapCtrlCmd = true;
    options.winKey = WinKeyAction::spotlight;
    options.exceptions = {"a.b"};
    EXPECT_EQ(WinShortcutOptions::fromJson(options.toJson()), options);
    EXPECT_EQ(WinKeyActions::title(WinKeyAction::launchpad), "Uygulamalar");
}

TEST(WinShortcutLogic, ComboFromShortcut)
{
    EXPECT_EQ(Combo::fromShortcut(Shortcut(12, 256 | 512 | 2048 | 4096 | 1)),
              (Combo{12, WinMods(M | S | O | C)}));
}

} // namespace
