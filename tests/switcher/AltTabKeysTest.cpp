#include "platform/KeyCodes.h"
#include "switcher/AltTabKeyMachine.h"
#include "switcher/AltTabLayout.h"
#include "switcher/AltTabNavigator.h"

#include <gtest/gtest.h>

namespace {

using Kind = AltTabCommand::Kind;
using Ev = AltTabKeyEvent;

struct KeyStep
{
    AltTabKeyEvent event;
    AltTabCommand command;
    bool swallowed;
    bool openAfter;
};

void runKeyStream(AltTabKeyMachine machine, const std::vector<KeyStep> &steps, const char *name)
{
    for (size_t i = 0; i < steps.size(); ++i) {
        const auto [command, swallowed] = machine.handle(steps[i].event);
        EXPECT_EQ(command, steps[i].command) << name << " step " << i;
        EXPECT_EQ(swallowed, steps[i].swallowed) << name << " step " << i;
        EXPECT_EQ(machine.isOpen, steps[i].openAfter) << name << " step " << i;
    }
}

AltTabCommand cmd(Kind kind)
{
    return AltTabCommand::of(kind);
}

} // namespace

TEST(AltTabKeyMachineTest, HoldIsTheShortcutWithoutShift)
{
    const AltTabKeyMachine machine(KeyCode::tab, ModifierMask::command | ModifierMask::shift | ModifierMask::option);
    EXPECT_EQ(machine.hold, ModifierMask::command | ModifierMask::option);
    EXPECT_EQ(machine.trigger, 48u);
    EXPECT_TRUE(machine.isOpen);
    EXPECT_TRUE(machine.holdReleased(0));
    EXPECT_TRUE(machine.holdReleased(ModifierMask::shift));
    EXPECT_FALSE(machine.holdReleased(ModifierMask::option));
    EXPECT_FALSE(AltTabKeyMachine(KeyCode::tab, ModifierMask::shift).holdReleased(0)); // hold 0 never releases

    struct FakeShortcut
    {
        quint32 keyCode;
        quint32 modifiers;
    };
    EXPECT_EQ(AltTabKeyMachine(FakeShortcut{KeyCode::grave, ModifierMask::option}),
              AltTabKeyMachine(KeyCode::grave, ModifierMask::option));
}

TEST(AltTabKeyMachineTest, ScriptedKeyStreams)
{
    const quint32 cmdMask = ModifierMask::command;
    const quint32 opt = ModifierMask::option;
    const quint32 shift = ModifierMask::shift;

    // Command-Tab held, Tab, Shift-Tab, release: commit passes through, then everything passes.
    runKeyStream(AltTabKeyMachine(KeyCode::tab, cmdMask),
                 {{Ev::keyDown(KeyCode::tab, cmdMask), cmd(Kind::next), true, true},
                  {Ev::keyUp(KeyCode::tab), cmd(Kind::none), false, true},
                  {Ev::flagsChanged(cmdMask | shift), cmd(Kind::none), false, true},
                  {Ev::keyDown(KeyCode::tab, cmdMask | shift), cmd(Kind::previous), true, true},
                  {Ev::flagsChanged(0), cmd(Kind::commit), false, false},
                  {Ev::keyDown(KeyCode::tab, 0), cmd(Kind::none), false, false},
                  {Ev::flagsChanged(cmdMask), cmd(Kind::none), false, false}},
                 "command-tab");

    // Option-` : both the trigger and Tab step; letting go of Shift alone changes nothing.
    runKeyStream(AltTabKeyMachine(KeyCode::grave, opt),
                 {{Ev::keyDown(KeyCode::grave, opt), cmd(Kind::next), true, true},
                  {Ev::keyDown(KeyCode::tab, opt), cmd(Kind::next), true, true},
                  {Ev::flagsChanged(opt | shift), cmd(Kind::none), false, true},
                  {Ev::flagsChanged(opt), cmd(Kind::none), false, true},
                  {Ev::keyDown(KeyCode::left, opt), AltTabCommand::move(AltTabDirection::left), true, true},
                  {Ev::keyDown(KeyCode::right, opt), AltTabCommand::move(AltTabDirection::right), true, true},
                  {Ev::keyDown(KeyCode::down, opt), AltTabCommand::move(AltTabDirection::down), true, true},
                  {Ev::keyDown(KeyCode::up, opt), AltTabCommand::move(AltTabDirection::up), true, true},
                  {Ev::keyDown(KeyCode::a, opt), cmd(Kind::none), true, true},
                  {Ev::keyUp(KeyCode::a), cmd(Kind::none), false, true},
                  {Ev::keyDown(KeyCode::q, opt | cmdMask), cmd(Kind::quitApp), true, true},
                  {Ev::keyDown(KeyCode::w, 0), cmd(Kind::closeWindow), true, true},
                  {Ev::keyDown(KeyCode::escape, opt), cmd(Kind::cancel), true, false},
                  {Ev::keyDown(KeyCode::escape, opt), cmd(Kind::none), false, false}},
                 "option-grave");

    // Releasing one of two held modifiers keeps it open; releasing both commits.
    runKeyStream(AltTabKeyMachine(KeyCode::tab, cmdMask | opt),
                 {{Ev::flagsChanged(opt), cmd(Kind::none), false, true},
                  {Ev::flagsChanged(shift), cmd(Kind::commit), false, false}},
                 "two held");

    // A trigger on Q steps instead of quitting.
    runKeyStream(AltTabKeyMachine(KeyCode::q, cmdMask),
                 {{Ev::keyDown(KeyCode::q, cmdMask), cmd(Kind::next), true, true}}, "q");

    for (quint32 key : {36u, 49u, 76u}) {
        runKeyStream(AltTabKeyMachine(KeyCode::tab, opt),
                     {{Ev::keyDown(key, opt), cmd(Kind::commit), true, false},
                      {Ev::flagsChanged(0), cmd(Kind::none), false, false}},
                     "return/space/enter");
    }

    // Without a held modifier nothing but the keys closes it.
    runKeyStream(AltTabKeyMachine(KeyCode::tab, shift),
                 {{Ev::flagsChanged(0), cmd(Kind::none), false, true},
                  {Ev::keyDown(KeyCode::tab, shift), cmd(Kind::previous), true, true},
                  {Ev::keyDown(KeyCode::returnKey, 0), cmd(Kind::commit), true, false}},
                 "no hold");

    AltTabKeyMachine closed(48, opt);
    closed.close();
    runKeyStream(closed, {{Ev::keyDown(KeyCode::tab, opt), cmd(Kind::none), false, false}}, "closed");
}

TEST(AltTabNavigatorTest, SevenCardsInThreeColumns)
{
    const struct
    {
        qint64 from;
        AltTabDirection direction;
        qint64 to;
    } moves[] = {
        {3, AltTabDirection::down, 6}, {4, AltTabDirection::down, 6}, {5, AltTabDirection::down, 6},
        {6, AltTabDirection::down, 0}, {0, AltTabDirection::down, 3}, {0, AltTabDirection::up, 6},
        {1, AltTabDirection::up, 6},   {2, AltTabDirection::up, 6},   {4, AltTabDirection::up, 1},
        {6, AltTabDirection::up, 3},   {0, AltTabDirection::left, 6}, {6, AltTabDirection::right, 0},
        {2, AltTabDirection::right, 3}, {3, AltTabDirection::left, 2},
    };
    for (const auto &m : moves) {
        AltTabNavigator nav{7, 3, m.from};
        nav.move(m.direction);
        EXPECT_EQ(nav.index, m.to) << "from " << m.from << " direction " << int(m.direction);
    }

    AltTabNavigator ring{7, 3, 6};
    ring.next();
    EXPECT_EQ(ring.index, 0);
    ring.previous();
    EXPECT_EQ(ring.index, 6);

    // Columns below 1 act as one column.
    AltTabNavigator single{3, 0, 2};
    single.move(AltTabDirection::down);
    EXPECT_EQ(single.index, 0);
}

TEST(AltTabNavigatorTest, EmptyCountsAndInitialIndex)
{
    AltTabNavigator empty{0, 3, 0};
    for (auto d : {AltTabDirection::left, AltTabDirection::right, AltTabDirection::up, AltTabDirection::down})
        empty.move(d);
    empty.next();
    empty.previous();
    EXPECT_EQ(empty.index, 0);

    AltTabNavigator nav{5, 3, 4};
    nav.setCount(3);
    EXPECT_EQ(nav.index, 2);
    nav.setCount(0);
    EXPECT_EQ(nav.index, 0);
    EXPECT_EQ(nav.count, 0);

    EXPECT_EQ(AltTabNavigator::initialIndex(0, false), 0);
    EXPECT_EQ(AltTabNavigator::initialIndex(1, false), 0);
    EXPECT_EQ(AltTabNavigator::initialIndex(1, true), 0);
    EXPECT_EQ(AltTabNavigator::initialIndex(5, false), 1);
    EXPECT_EQ(AltTabNavigator::initialIndex(5, true), 4);
}

TEST(AltTabLayoutTest, SizesColumnsAndFit)
{
    EXPECT_EQ(AltTabLayout::cardSize(AltTabPreviewSize::small, false), QSizeF(168, 138));
    EXPECT_EQ(AltTabLayout::cardSize(AltTabPreviewSize::medium, false), QSizeF(224, 176));
    EXPECT_EQ(AltTabLayout::cardSize(AltTabPreviewSize::large, false), QSizeF(300, 228));
    EXPECT_EQ(AltTabLayout::cardSize(AltTabPreviewSize::large, true), QSizeF(112, 118));
    EXPECT_EQ(AltTabLayout::thumbnailSize(AltTabPreviewSize::small), QSizeF(152, 92));
    EXPECT_EQ(AltTabLayout::thumbnailSize(AltTabPreviewSize::large), QSizeF(284, 182));

    EXPECT_EQ(AltTabLayout::columns(10, 224, 1360), 5);
    EXPECT_EQ(AltTabLayout::columns(3, 224, 1360), 3);
    EXPECT_EQ(AltTabLayout::columns(0, 224, 1360), 1);
    EXPECT_EQ(AltTabLayout::columns(10, 224, 100), 1);

    EXPECT_EQ(AltTabLayout::fit({1920, 1080}, {208, 130}), QSizeF(208, 117));
    EXPECT_EQ(AltTabLayout::fit({100, 50}, {208, 130}), QSizeF(100, 50));
    EXPECT_EQ(AltTabLayout::fit({0, 50}, {208, 130}), QSizeF(208, 130));
    EXPECT_EQ(AltTabLayout::fit({4000, 3000}, {416, 260}), QSizeF(347, 260));
}
