#include "files/windows/FilesKeyTest.h"
#include "files/windows/FilesWindowKeys.h"
#include "platform/KeyDownMonitor.h"

#include <gtest/gtest.h>

namespace {
constexpr quint64 kCmd = KeyDownEvent::commandFlag;
constexpr quint64 kCtl = KeyDownEvent::controlFlag;
constexpr quint64 kOpt = KeyDownEvent::optionFlag;
constexpr quint64 kSh = KeyDownEvent::shiftFlag;
constexpr quint64 kPad = KeyDownEvent::numericPadFlag;
constexpr quint64 kFn = KeyDownEvent::functionFlag;
} // namespace

TEST(FilesWindowKeys, Table)
{
    using A = FilesWindowKeys::Action;
    struct Case
    {
        const char *name;
        quint32 keyCode;
        QString chars;
        QString unshifted;
        quint64 flags;
        bool editing;
        A action;
    };
    const QList<Case> cases = {
        {"⌘C", 8, "c", "c", kCmd, false, A::copy},
        {"⌃C", 8, "c", "c", kCtl, false, A::copy},
        {"⌥⌘C", 8, "c", "c", kOpt | kCmd, false, A::copyPaths},
        {"⇧⌥⌘C", 8, "C", "c", kSh | kOpt | kCmd, false, A::copyPaths},
        {"⇧⌘C", 8, "C", "c", kSh | kCmd, false, A::none},
        // ⌃ stands for ⌘: Ctrl+Alt+C and Ctrl+Shift+. are the keys the menus name.
        {"⌥⌃C", 8, "c", "c", kOpt | kCtl, false, A::copyPaths},
        {"⌘X", 7, "x", "x", kCmd, false, A::cut},
        {"⌘V", 9, "v", "v", kCmd, false, A::paste},
        {"⌥⌘V", 9, "v", "v", kOpt | kCmd, false, A::pasteMove},
        {"⌘A", 0, "a", "a", kCmd, false, A::selectAll},
        {"⌘Z", 6, "z", "z", kCmd, false, A::undo},
        {"⇧⌘Z", 6, "Z", "z", kSh | kCmd, false, A::redo},
        {"⌃Y", 16, "y", "y", kCtl, false, A::redo},
        {"⌘Y", 16, "y", "y", kCmd, false, A::none},
        {"⌘O", 31, "o", "o", kCmd, false, A::open},
        {"⌘I", 34, "i", "i", kCmd, false, A::properties},
        {"⌘1", 18, "1", "1", kCmd, false, A::detailsView},
        {"⌘2", 19, "2", "2", kCmd, false, A::iconView},
        {"⇧⌘P", 35, "P", "p", kSh | kCmd, false, A::togglePreview},
        {"⌘P", 35, "p", "p", kCmd, false, A::none},
        // The period key with ⇧ gives ">" (U.S.) or ":" (Turkish Q); its unshifted "." counts.
        {"⇧⌘. U.S.", 47, ">", ".", kSh | kCmd, false, A::toggleHidden},
        {"⇧⌘. Turkish Q", 42, ":", ".", kSh | kCmd, false, A::toggleHidden},
        {"⇧⌘ keypad .", 65, ".", ".", kSh | kCmd | kPad, false, A::toggleHidden},
        {"⇧⌃.", 47, ">", ".", kSh | kCtl, false, A::toggleHidden},
        {"⌘[", 33, "[", "[", kCmd, false, A::back},
        {"⌘]", 30, "]", "]", kCmd, false, A::forward},
        {"⌃D", 2, "d", "d", kCtl, false, A::trash},
        {"⌘D", 2, "d", "d", kCmd, false, A::none},
        {"⌘⌫", 51, "\x7f", "", kCmd, false, A::trash},
        {"⌃⌫", 51, "\x7f", "", kCtl, false, A::none},
        {"⌘←", 123, "", "", kCmd | kFn | kPad, false, A::back},
        {"⌘→", 124, "", "", kCmd | kFn | kPad, false, A::forward},
        {"⌘↓", 125, "", "", kCmd | kFn | kPad, false, A::open},
        {"⌘↑", 126, "", "", kCmd | kFn | kPad, false, A::up},
        {"⌃↑", 126, "", "", kCtl | kFn | kPad, false, A::none},
        {"⌃↓", 125, "", "", kCtl | kFn | kPad, false, A::none},
        // Window keys, also while a field is edited.
        {"⌘T", 17, "t", "t", kCmd, true, A::newTab},
        {"⌘N", 45, "n", "n", kCmd, true, A::newWindow},
        {"⇧⌘N", 45, "N", "n", kSh | kCmd, true, A::newFolder},
        {"⌘W", 13, "w", "w", kCmd, true, A::close},
        {"⌘L", 37, "l", "l", kCmd, true, A::editAddress},
        {"⌘F", 3, "f", "f", kCmd, true, A::focusSearch},
        {"⌘E", 14, "e", "e", kCmd, true, A::focusSearch},
        {"⌘R", 15, "r", "r", kCmd, true, A::reload},
        {"⇧⌘R", 15, "R", "r", kSh | kCmd, true, A::none},
        // While editing the list keys pass to the field.
        {"⌘C editing", 8, "c", "c", kCmd, true, A::none},
        {"⌘V editing", 9, "v", "v", kCmd, true, A::none},
        {"⌘A editing", 0, "a", "a", kCmd, true, A::none},
        {"⌘Z editing", 6, "z", "z", kCmd, true, A::none},
        {"⌘1 editing", 18, "1", "1", kCmd, true, A::none},
        {"⌘[ editing", 33, "[", "[", kCmd, true, A::none},
        {"⌘⌫ editing", 51, "\x7f", "", kCmd, true, A::none},
        // Alt+D, exactly ⌥.
        {"⌥D", 2, "d", "d", kOpt, false, A::editAddress},
        {"⌥D editing", 2, "d", "d", kOpt, true, A::editAddress},
        {"⌥⇧D", 2, "D", "d", kOpt | kSh, false, A::none},
        {"⌥⌘D", 2, "d", "d", kOpt | kCmd, false, A::none},
        {"D", 2, "d", "d", 0, false, A::none},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FilesWindowKeys::action(c.keyCode, c.chars, c.unshifted, c.flags, c.editing), c.action)
            << c.name;
}

// The key self-test's presses: exactly Option, or any with Command or Control, go to the window's
// key equivalents first; Option with the numeric-pad and function flags (an arrow) does not.
TEST(FilesKeyTestPress, WhichFlagsAreOfferedAsKeyEquivalents)
{
    const QList<std::pair<quint64, bool>> cases = {
        {0x80000, true},   // exactly Option
        {0xA80000, false}, // Option, numeric pad, function: straight to the list
        {0x880000, false}, // Option and function
        {0xB00000, true},  // Command, numeric pad, function
        {0x40000, true},   // Control
        {0x120000, true},  // Command and Shift
        {0x20000, false},  // Shift
        {0, false},
    };
    for (const auto &[flags, offered] : cases)
        EXPECT_EQ(FilesKeyTest::offersKeyEquivalent(flags), offered) << std::hex << flags;
}
