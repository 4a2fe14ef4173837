// Which of our keys a window manager's own configuration binds.
#include "../support/TempHome.h"
#include "app/WindowManagerKeys.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

using WindowManagerKeys::openboxBinds;
using WindowManagerKeys::openboxKey;

constexpr quint32 alt = ModifierMask::option;
constexpr quint32 ctrl = ModifierMask::control;
constexpr quint32 shift = ModifierMask::shift;
constexpr quint32 super = ModifierMask::command;

} // namespace

TEST(WindowManagerKeysTest, OpenboxKeysAsRcXmlWritesThem)
{
    struct Case
    {
        const char *key;
        std::optional<Shortcut> expected;
    };
    const Case cases[] = {
        {"A-Tab", Shortcut(KeyCode::tab, alt)},
        {"A-S-Tab", Shortcut(KeyCode::tab, alt | shift)},
        {"C-A-Left", Shortcut(KeyCode::left, ctrl | alt)},
        {"W-S-Right", Shortcut(KeyCode::right, super | shift)},
        {"W-d", Shortcut(KeyCode::d, super)},
        {"W-D", Shortcut(KeyCode::d, super)},
        {"W-F4", Shortcut(KeyCode::f4, super)},
        {"Mod1-Tab", Shortcut(KeyCode::tab, alt)},
        {"mod4-Up", Shortcut(KeyCode::up, super)},
        {"Control-Shift-Next", Shortcut(KeyCode::pageDown, ctrl | shift)},
        {"A-space", Shortcut(KeyCode::space, alt)},
        {"Print", std::nullopt},     // no key of ours
        {"H-Tab", std::nullopt},     // Hyper: no modifier of ours
        {"M-Tab", std::nullopt},     // Meta: its own modifier in openbox
        {"A-", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case &c : cases) {
        const std::optional<Shortcut> got = openboxKey(QString::fromLatin1(c.key));
        ASSERT_EQ(got.has_value(), c.expected.has_value()) << c.key;
        if (got) {
            EXPECT_EQ(got->keyCode, c.expected->keyCode) << c.key;
            EXPECT_EQ(got->modifiers, c.expected->modifiers) << c.key;
        }
    }
}

// Only a <keybind> right under <keyboard> is grabbed, and of a chain only its first key.
TEST(WindowManagerKeysTest, OpenboxBindsOnlyTheKeysItGrabs)
{
    const QByteArray rc = R"(<?xml version="1.0"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <keyboard>
    <keybind key="A-Tab"><action name="NextWindow"/></keybind>
    <keybind key="C-a W-Left"><action name="Execute"/></keybind>
    <keybind key="W-e">
      <keybind key="C-A-Up"><action name="Execute"/></keybind>
    </keybind>
  </keyboard>
  <mouse><context name="Frame"><mousebind button="A-Left" action="Drag"/></context></mouse>
  <menu><keybind key="C-A-Right"/></menu>
</openbox_config>)";
    struct Case
    {
        Shortcut key;
        bool bound;
    };
    const Case cases[] = {
        {Shortcut(KeyCode::tab, alt), true},
        {Shortcut(KeyCode::tab, alt | shift), false},
        {Shortcut(KeyCode::tab, ctrl | alt), false},
        {Shortcut(KeyCode::a, ctrl), true},           // a chain's first key
        {Shortcut(KeyCode::left, super), false},      // its second
        {Shortcut(KeyCode::e, super), true},
        {Shortcut(KeyCode::up, ctrl | alt), false},   // nested: the chain's next key
        {Shortcut(KeyCode::right, ctrl | alt), false}, // outside <keyboard>
        {Shortcut(KeyCode::left, alt), false},        // a mouse binding
    };
    for (const Case &c : cases)
        EXPECT_EQ(openboxBinds(rc, c.key), c.bound) << c.key.keyCode << " " << c.key.modifiers;
    EXPECT_FALSE(openboxBinds("<openbox_config><keyboard><keybind key=\"A-Tab\"", Shortcut(KeyCode::d, alt)));
    EXPECT_FALSE(openboxBinds("not xml", Shortcut(KeyCode::tab, alt)));
}

// Openbox's own search for its file, the running window manager's name, and the bounded read.
class WindowManagerKeysFilesTest : public TempHomeTest
{
protected:
    WindowManagerKeys::Sources sources(const QString &wm = QStringLiteral("Openbox")) const
    {
        return {wm, {}, home() + QStringLiteral("/.config"), {scratch() + QStringLiteral("/etc/xdg")}};
    }
    static QByteArray rc(const char *key)
    {
        return QByteArrayLiteral("<openbox_config><keyboard><keybind key=\"") + key +
               QByteArrayLiteral("\"/></keyboard></openbox_config>");
    }
};

TEST_F(WindowManagerKeysFilesTest, TheWindowManagerIsNamedOnlyWhenItsFileBindsTheKey)
{
    const Shortcut altTab(KeyCode::tab, alt);
    // No file anywhere: openbox's defaults bind nothing we could name.
    EXPECT_EQ(WindowManagerKeys::holder(altTab, sources()), std::nullopt);

    writeFile(scratch() + QStringLiteral("/etc/xdg/openbox/rc.xml"), rc("A-Tab"));
    EXPECT_EQ(WindowManagerKeys::holder(altTab, sources()), QStringLiteral("Openbox"));
    // Another window manager's name: openbox's file is not what it reads.
    EXPECT_EQ(WindowManagerKeys::holder(altTab, sources(QStringLiteral("IceWM 3.3.1"))), std::nullopt);

    // The user's own file comes first, and it binds something else.
    writeFile(home() + QStringLiteral("/.config/openbox/rc.xml"), rc("W-Tab"));
    EXPECT_EQ(WindowManagerKeys::holder(altTab, sources()), std::nullopt);
    EXPECT_EQ(WindowManagerKeys::holder(Shortcut(KeyCode::tab, super), sources()), QStringLiteral("Openbox"));

    // The file openbox said it loaded wins over the search.
    WindowManagerKeys::Sources published = sources();
    published.openboxConfig = scratch() + QStringLiteral("/etc/xdg/openbox/rc.xml");
    EXPECT_EQ(WindowManagerKeys::holder(altTab, published), QStringLiteral("Openbox"));

    // A file that is no regular file is not read.
    QFile::remove(home() + QStringLiteral("/.config/openbox/rc.xml"));
    ASSERT_TRUE(QDir().mkpath(home() + QStringLiteral("/.config/openbox/rc.xml")));
    published.openboxConfig = home() + QStringLiteral("/.config/openbox/rc.xml");
    EXPECT_EQ(WindowManagerKeys::holder(altTab, published), std::nullopt);
}
