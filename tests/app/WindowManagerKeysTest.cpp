// Which of our keys a window manager's own configuration binds.
#include "../support/TempHome.h"
#include "app/WindowManagerKeys.h"

#include <QDir>
#include <QFile>
#include <sys/stat.h>
#include <gtest/gtest.h>

namespace {

using WindowManagerKeys::fluxboxBinds;
using WindowManagerKeys::icewmBinds;
using WindowManagerKeys::icewmKey;
using WindowManagerKeys::openboxBinds;
using WindowManagerKeys::openboxKey;

constexpr quint32 alt = ModifierMask::option;
constexpr quint32 ctrl = ModifierMask::control;
constexpr quint32 shift = ModifierMask::shift;
constexpr quint32 super = ModifierMask::command;

struct KeyCase
{
    const char *key;
    std::optional<Shortcut> expected;
};

template <size_t N>
void expectKeys(std::optional<Shortcut> (*parse)(const QString &), const KeyCase (&cases)[N])
{
    for (const KeyCase &c : cases) {
        const std::optional<Shortcut> got = parse(QString::fromLatin1(c.key));
        ASSERT_EQ(got.has_value(), c.expected.has_value()) << c.key;
        if (got) {
            EXPECT_EQ(got->keyCode, c.expected->keyCode) << c.key;
            EXPECT_EQ(got->modifiers, c.expected->modifiers) << c.key;
        }
    }
}

} // namespace

TEST(WindowManagerKeysTest, OpenboxKeysAsRcXmlWritesThem)
{
    const KeyCase cases[] = {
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
    expectKeys(openboxKey, cases);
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

TEST(WindowManagerKeysTest, IcewmKeysAsItsFilesWriteThem)
{
    const KeyCase cases[] = {
        {"Alt+Tab", Shortcut(KeyCode::tab, alt)},
        {"Alt+Ctrl+Left", Shortcut(KeyCode::left, ctrl | alt)},
        {"ctrl+alt+shift+left", Shortcut(KeyCode::left, ctrl | alt | shift)},
        {"Ctrl+Esc", Shortcut(KeyCode::escape, ctrl)},
        {"Alt+Ctrl+Del", Shortcut(KeyCode::forwardDelete, ctrl | alt)},
        {"Alt+Ctrl+Space", Shortcut(KeyCode::space, ctrl | alt)},
        {"Super+d", Shortcut(KeyCode::d, super)},
        {"Meta+Tab", std::nullopt},  // its own modifier in IceWM
        {"Alt+KP_Left", std::nullopt}, // no key of ours
        {"Alt+", std::nullopt},
        {"", std::nullopt},
    };
    expectKeys(icewmKey, cases);
}

// IceWM's built-in keys hold where its preferences set nothing; a preference moves or empties
// one; the switching keys go with QuickSwitch=0; its window keys (grabbed on each frame) and
// commented lines hold nothing; the keys file adds its `key` lines.
TEST(WindowManagerKeysTest, IcewmBindsItsBuiltInKeysTheFilesChange)
{
    const QByteArray preferences = "# KeySysMenu=\"Ctrl+Tab\"\n"
                                   "KeySysWorkspacePrev=\"Super+Left\"\n"
                                   "KeySysShowDesktop=\"\"\n"
                                   "KeyWinClose=\"Alt+F4\"\n"
                                   "KeySysWinNext=Alt+F6 # a comment\n";
    const QByteArray keys = "# key \"Ctrl+F2\" xterm\nkey \"Alt+Ctrl+t\" x-terminal-emulator\nkey \"Super+F1\"\n";
    struct Case
    {
        QByteArray preferences;
        Shortcut key;
        bool bound;
    };
    const Case cases[] = {
        {{}, Shortcut(KeyCode::tab, alt), true},
        {{}, Shortcut(KeyCode::left, ctrl | alt), true},
        {{}, Shortcut(KeyCode::left, ctrl | alt | shift), true},
        {{}, Shortcut(KeyCode::grave, alt), true},
        {{}, Shortcut(KeyCode::f4, alt), false},
        {preferences, Shortcut(KeyCode::left, ctrl | alt), false},
        {preferences, Shortcut(KeyCode::left, super), true},
        {preferences, Shortcut(KeyCode::d, ctrl | alt), false},
        {preferences, Shortcut(KeyCode::escape, ctrl), true},
        {preferences, Shortcut(KeyCode::tab, ctrl), false},
        {preferences, Shortcut(KeyCode::f4, alt), false},
        {preferences, Shortcut(KeyCode::f6, alt), true},
        {preferences, Shortcut(KeyCode::escape, alt), false},
        {"QuickSwitch=0\n", Shortcut(KeyCode::tab, alt), false},
        {"QuickSwitch=0\n", Shortcut(KeyCode::tab, alt | shift), false},
        {"QuickSwitch=0\n", Shortcut(KeyCode::left, ctrl | alt), true},
        {{}, Shortcut(KeyCode::t, ctrl | alt), true},
        {{}, Shortcut(KeyCode::f1, super), true},
        {{}, Shortcut(KeyCode::f2, ctrl), false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(icewmBinds(c.preferences, keys, c.key), c.bound)
            << c.preferences.constData() << " " << c.key.keyCode << " " << c.key.modifiers;
}

// Fluxbox's lines: modifiers before the key, a chain's first key, the default key mode only,
// mouse bindings and comments none.
TEST(WindowManagerKeysTest, FluxboxBindsTheKeysOfItsDefaultMode)
{
    const QByteArray keys = "# Mod4 d :ShowDesktop\n"
                            "! Mod4 e :Exec foo\n"
                            "OnDesktop Mouse1 :HideMenus\n"
                            "OnWindow Mod1 Mouse1 :StartMoving\n"
                            "Mod1 Tab :NextWindow {groups} (workspace=[current])\n"
                            "control mod1 Left :PrevWorkspace\n"
                            "Mod4 x Mod4 y :Exit\n"
                            "default: Mod4 Up :Maximize\n"
                            "Resize: Mod1 Right :ResizeHorizontal 1\n"
                            "176 :Exec amixer sset Master,0 1+\n"
                            "None F12 :RootMenu\n";
    struct Case
    {
        Shortcut key;
        bool bound;
    };
    const Case cases[] = {
        {Shortcut(KeyCode::tab, alt), true},
        {Shortcut(KeyCode::tab, alt | shift), false},
        {Shortcut(KeyCode::left, ctrl | alt), true},
        {Shortcut(KeyCode::x, super), true},
        {Shortcut(KeyCode::y, super), false},   // a chain's second key
        {Shortcut(KeyCode::up, super), true},
        {Shortcut(KeyCode::right, alt), false}, // another key mode
        {Shortcut(KeyCode::d, super), false},
        {Shortcut(KeyCode::e, super), false},
        {Shortcut(KeyCode::f12, 0), true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(fluxboxBinds(keys, c.key), c.bound) << c.key.keyCode << " " << c.key.modifiers;
}

// Openbox's own search for its file, the running window manager's name, and the bounded read.
class WindowManagerKeysFilesTest : public TempHomeTest
{
protected:
    WindowManagerKeys::Sources sources(const QString &wm = QStringLiteral("Openbox")) const
    {
        return {wm, {}, home() + QStringLiteral("/.config"), {scratch() + QStringLiteral("/etc/xdg")}, home(), {}};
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
    EXPECT_EQ(WindowManagerKeys::holder(altTab, sources(QStringLiteral("Xfwm4"))), std::nullopt);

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

// IceWM's folders: its private one ($ICEWM_PRIVCFG, else ~/.config/icewm where it exists, else
// ~/.icewm) wholly before the system's, file by file; its built-in keys where no file sets them.
TEST_F(WindowManagerKeysFilesTest, IcewmIsNamedFromTheFilesItReads)
{
    const Shortcut altTab(KeyCode::tab, alt);
    const Shortcut ctrlAltT(KeyCode::t, ctrl | alt);
    WindowManagerKeys::Sources ice = sources(QStringLiteral("IceWM 3.3.1 (Linux 6.1.0/x86_64)"));
    // No file at all: its built-in keys.
    EXPECT_EQ(WindowManagerKeys::holder(altTab, ice), QStringLiteral("IceWM"));
    EXPECT_EQ(WindowManagerKeys::holder(ctrlAltT, ice), std::nullopt);

    writeFile(root() + QStringLiteral("/usr/share/icewm/keys"), "key \"Alt+Ctrl+t\" x-terminal-emulator\n");
    writeFile(root() + QStringLiteral("/etc/X11/icewm/preferences"), "QuickSwitch=0\n");
    EXPECT_EQ(WindowManagerKeys::holder(ctrlAltT, ice), QStringLiteral("IceWM"));
    EXPECT_EQ(WindowManagerKeys::holder(altTab, ice), std::nullopt);

    // ~/.icewm's files come first; ~/.config/icewm's once that folder exists, even empty.
    writeFile(home() + QStringLiteral("/.icewm/preferences"), "QuickSwitch=1\n");
    writeFile(home() + QStringLiteral("/.icewm/keys"), "");
    EXPECT_EQ(WindowManagerKeys::holder(altTab, ice), QStringLiteral("IceWM"));
    EXPECT_EQ(WindowManagerKeys::holder(ctrlAltT, ice), std::nullopt);
    ASSERT_TRUE(QDir().mkpath(home() + QStringLiteral("/.config/icewm")));
    EXPECT_EQ(WindowManagerKeys::holder(altTab, ice), std::nullopt);
    // $ICEWM_PRIVCFG before them all; prefoverride after the preferences.
    ice.icewmOwnFolder = scratch() + QStringLiteral("/own");
    writeFile(ice.icewmOwnFolder + QStringLiteral("/preferences"), "KeySysSwitchNext=\"Super+Tab\"\n");
    EXPECT_EQ(WindowManagerKeys::holder(Shortcut(KeyCode::tab, super), ice), QStringLiteral("IceWM"));
    writeFile(ice.icewmOwnFolder + QStringLiteral("/prefoverride"), "KeySysSwitchNext=\"\"\n");
    EXPECT_EQ(WindowManagerKeys::holder(Shortcut(KeyCode::tab, super), ice), std::nullopt);

    // A preferences file that is no regular file is not read: nothing is said.
    QFile::remove(ice.icewmOwnFolder + QStringLiteral("/prefoverride"));
    QFile::remove(ice.icewmOwnFolder + QStringLiteral("/preferences"));
    ASSERT_TRUE(::mkfifo(QFile::encodeName(ice.icewmOwnFolder + QStringLiteral("/preferences")).constData(), 0644) == 0);
    EXPECT_EQ(WindowManagerKeys::icewmFile(ice, QStringLiteral("preferences")), root() + QStringLiteral("/etc/X11/icewm/preferences"));
}

// Fluxbox's keys file: init's session.keyFile ("~" and $HOME its home), else ~/.fluxbox/keys,
// else the one it ships.
TEST_F(WindowManagerKeysFilesTest, FluxboxIsNamedFromTheKeysFileItsInitNames)
{
    const Shortcut altTab(KeyCode::tab, alt);
    WindowManagerKeys::Sources flux = sources(QStringLiteral("Fluxbox"));
    EXPECT_EQ(WindowManagerKeys::holder(altTab, flux), std::nullopt);
    writeFile(root() + QStringLiteral("/etc/X11/fluxbox/keys"), "Mod1 Tab :NextWindow\n");
    EXPECT_EQ(WindowManagerKeys::holder(altTab, flux), QStringLiteral("Fluxbox"));

    writeFile(home() + QStringLiteral("/.fluxbox/keys"), "Mod4 Tab :NextWindow\n");
    EXPECT_EQ(WindowManagerKeys::holder(altTab, flux), std::nullopt);
    writeFile(home() + QStringLiteral("/my-keys"), "Control Mod1 Left :PrevWorkspace\n");
    for (const char *named : {"~/my-keys", "$HOME/my-keys"}) {
        writeFile(home() + QStringLiteral("/.fluxbox/init"),
                  QByteArray("session.screen0.workspaces: 4\nsession.keyFile:\t") + named + "\n");
        EXPECT_EQ(WindowManagerKeys::fluxboxKeysFile(flux), home() + QStringLiteral("/my-keys")) << named;
        EXPECT_EQ(WindowManagerKeys::holder(Shortcut(KeyCode::left, ctrl | alt), flux), QStringLiteral("Fluxbox"));
    }
    // Another window manager running: fluxbox's files are not what it reads.
    EXPECT_EQ(WindowManagerKeys::holder(Shortcut(KeyCode::left, ctrl | alt), sources()), std::nullopt);
}
