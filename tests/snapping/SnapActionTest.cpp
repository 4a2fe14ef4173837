#include "snapping/SnapAction.h"

#include "platform/KeyCodes.h"
#include "snapping/SnapLayout.h"
#include "snapping/WindowFit.h"

#include <gtest/gtest.h>

namespace {

TEST(SnapActionTest, TwentyThreeActionsInDeclarationOrderWithTheirNames)
{
    const char *raw[] = {
        "leftHalf",        "rightHalf",   "topHalf",      "bottomHalf",       "topLeft",    "topRight",
        "bottomLeft",      "bottomRight", "firstThird",   "centerThird",      "lastThird",  "firstTwoThirds",
        "lastTwoThirds",   "maximize",    "center",       "centerReasonable", "restore",    "nextDisplay",
        "previousDisplay", "displayLeft", "displayRight", "displayUp",        "displayDown"};
    const auto &all = SnapActions::allCases();
    ASSERT_EQ(all.size(), 23);
    for (int i = 0; i < all.size(); ++i) {
        EXPECT_EQ(SnapActions::rawValue(all[i]), QLatin1String(raw[i]));
        EXPECT_EQ(SnapActions::index(all[i]), i);
        EXPECT_EQ(SnapActions::fromRawValue(QLatin1String(raw[i])), all[i]);
        EXPECT_EQ(SnapActions::shortcutID(all[i]), QStringLiteral("snap.") + QLatin1String(raw[i]));
    }
    EXPECT_EQ(SnapActions::fromRawValue(QStringLiteral("LeftHalf")), std::nullopt);
    EXPECT_EQ(SnapActions::fromRawValue(QString()), std::nullopt);
    EXPECT_EQ(SnapActions::title(SnapAction::leftHalf), QStringLiteral("Sol yarı"));
    EXPECT_EQ(SnapActions::title(SnapAction::firstThird), QStringLiteral("İlk üçte bir"));
    EXPECT_EQ(SnapActions::title(SnapAction::centerReasonable), QStringLiteral("Ortala + makul boyut"));
    EXPECT_EQ(SnapActions::title(SnapAction::displayDown), QStringLiteral("Alttaki ekran"));
}

TEST(SnapActionTest, GroupsAndTheirHeadings)
{
    using G = SnapActions::Group;
    EXPECT_EQ(SnapActions::group(SnapAction::bottomHalf), G::halves);
    EXPECT_EQ(SnapActions::group(SnapAction::bottomRight), G::quarters);
    EXPECT_EQ(SnapActions::group(SnapAction::lastTwoThirds), G::thirds);
    EXPECT_EQ(SnapActions::group(SnapAction::restore), G::sizing);
    EXPECT_EQ(SnapActions::group(SnapAction::nextDisplay), G::displays);
    const QStringList headings = {"Yarımlar", "Çeyrekler", "Üçte birler", "Büyüt ve ortala",
                                  "Ekranlar arası"};
    ASSERT_EQ(SnapActions::allGroups().size(), 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(SnapActions::rawValue(SnapActions::allGroups()[i]), headings[i]);
        EXPECT_EQ(SnapActions::groupFromRawValue(headings[i]), SnapActions::allGroups()[i]);
    }
    EXPECT_EQ(SnapActions::groupFromRawValue(QStringLiteral("yarımlar")), std::nullopt);
}

TEST(SnapActionTest, EveryActionsBuiltInShortcutAndItsNumberOfSteps)
{
    constexpr quint32 ctrlOpt = ModifierMask::control | ModifierMask::option;
    constexpr quint32 ctrlOptShift = ctrlOpt | ModifierMask::shift;
    constexpr quint32 ctrlOptCmd = ctrlOpt | ModifierMask::command;
    constexpr quint32 all = ctrlOptCmd | ModifierMask::shift;
    const struct
    {
        Shortcut shortcut;
        int steps;
    } expected[] = {
        {{KeyCode::left, ctrlOpt}, 3},       {{KeyCode::right, ctrlOpt}, 3},   {{KeyCode::up, ctrlOptShift}, 3},
        {{KeyCode::down, ctrlOptShift}, 3},  {{KeyCode::u, ctrlOpt}, 1},       {{KeyCode::i, ctrlOpt}, 1},
        {{KeyCode::j, ctrlOpt}, 1},          {{KeyCode::k, ctrlOpt}, 1},       {{KeyCode::d, ctrlOpt}, 1},
        {{KeyCode::f, ctrlOpt}, 1},          {{KeyCode::g, ctrlOpt}, 1},       {{KeyCode::e, ctrlOpt}, 1},
        {{KeyCode::t, ctrlOpt}, 1},          {{KeyCode::up, ctrlOpt}, 1},      {{KeyCode::c, ctrlOpt}, 1},
        {{KeyCode::c, ctrlOptShift}, 1},     {{KeyCode::down, ctrlOpt}, 0},    {{KeyCode::right, ctrlOptCmd}, 0},
        {{KeyCode::left, ctrlOptCmd}, 0},    {{KeyCode::left, all}, 0},        {{KeyCode::right, all}, 0},
        {{KeyCode::up, ctrlOptCmd}, 0},      {{KeyCode::down, ctrlOptCmd}, 0},
    };
    const auto &actions = SnapActions::allCases();
    ASSERT_EQ(actions.size(), qsizetype(std::size(expected)));
    const auto shortcuts = SnapActions::moduleShortcuts();
    for (int i = 0; i < actions.size(); ++i) {
        EXPECT_EQ(SnapActions::defaultShortcut(actions[i]), expected[i].shortcut) << i;
        EXPECT_EQ(SnapLayout::unitRects(actions[i]).size(), expected[i].steps) << i;
        EXPECT_EQ(shortcuts[i].id, SnapActions::shortcutID(actions[i]));
        EXPECT_EQ(shortcuts[i].label, QStringLiteral("Yaslama: ") + SnapActions::title(actions[i]));
    }
    // The stored form of ⌃⌥← is what earlier versions wrote.
    EXPECT_EQ(SnapActions::defaultShortcut(SnapAction::leftHalf), Shortcut(123, 6144));
}

TEST(WindowFitTest, DefaultWindowSizeFromTheVisibleScreen)
{
    const QSizeF ideal = WindowFit::idealSize;
    const QSizeF minimum(860, 560);
    EXPECT_EQ(WindowFit::size({1440, 875}, ideal, minimum), QSizeF(1100, 720));
    EXPECT_EQ(WindowFit::size({1280, 775}, ideal, minimum), QSizeF(1100, 697));
    EXPECT_EQ(WindowFit::size({800, 600}, ideal, minimum), QSizeF(860, 560));
    EXPECT_EQ(WindowFit::size(ideal, ideal, minimum), QSizeF(990, 648));
}

TEST(WindowFitTest, FitKeepsAWindowInsideAndShrinksOrCentresOneOutside)
{
    const QRectF visible(0, 0, 1000, 800);
    const QSizeF minimum(100, 100);
    // Inside: unchanged, even when larger than 90 %.
    EXPECT_EQ(WindowFit::fit({0, 0, 990, 790}, visible, minimum), QRectF(0, 0, 990, 790));
    // Hanging 10 points off the right edge and narrow enough: same size, centred.
    EXPECT_EQ(WindowFit::fit({710, 100, 300, 200}, visible, minimum), QRectF(350, 300, 300, 200));
    // Too large: 90 % of the visible frame, centred.
    EXPECT_EQ(WindowFit::fit({-50, -50, 1200, 900}, visible, minimum), QRectF(50, 40, 900, 720));
    // The minimum wins over 90 %.
    EXPECT_EQ(WindowFit::fit({0, 0, 1200, 500}, visible, {960, 100}), QRectF(20, 150, 960, 500));
    // Halves round away from zero.
    EXPECT_EQ(WindowFit::fit({0, 0, 1200, 900}, QRectF(0, 0, 1001, 801), minimum), QRectF(51, 41, 900, 720));
    // A screen whose origin is not at zero.
    EXPECT_EQ(WindowFit::fit({0, 0, 300, 200}, QRectF(-1920, 25, 1920, 1055), minimum),
              QRectF(-1110, 453, 300, 200));
}

} // namespace
