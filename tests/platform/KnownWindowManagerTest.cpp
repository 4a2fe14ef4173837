// Which of our keys a window manager's own configuration binds, and what its settings say it does
// at a screen edge.
#include "../support/TempHome.h"
#include "platform/FluxboxWindowManager.h"
#include "platform/IceWMWindowManager.h"
#include "platform/KWinWindowManager.h"
#include "platform/KeyCodes.h"
#include "platform/KnownWindowManager.h"
#include "platform/OpenboxWindowManager.h"
#include "platform/XfwmWindowManager.h"

#include <QDir>
#include <QFile>
#include <QThread>
#include <functional>
#include <sys/stat.h>
#include <gtest/gtest.h>

namespace {

using Key = KnownWindowManager::Key;
using Places = KnownWindowManager::Places;

bool openboxBinds(const QByteArray &rcXml, const Key &key)
{
    return OpenboxWindowManager::boundKeys(rcXml).contains(key);
}
bool icewmBinds(const QByteArray &preferences, const QByteArray &keys, const Key &key)
{
    return IceWMWindowManager::boundKeys(preferences, keys).contains(key);
}
bool fluxboxBinds(const QByteArray &keys, const Key &key)
{
    return FluxboxWindowManager::boundKeys(keys).contains(key);
}
// The window manager named as the user knows it when the files of the one running bind the key.
std::optional<QString> holder(const Key &key, const Places &places)
{
    const KnownWindowManager *known = KnownWindowManager::named(places.name);
    if (known && known->keys(places).contains(key))
        return known->title();
    return std::nullopt;
}

constexpr quint32 alt = ModifierMask::option;
constexpr quint32 ctrl = ModifierMask::control;
constexpr quint32 shift = ModifierMask::shift;
constexpr quint32 super = ModifierMask::command;

struct KeyCase
{
    const char *key;
    std::optional<Key> expected;
};

template <size_t N>
void expectKeys(std::optional<Key> (*parse)(const QString &), const KeyCase (&cases)[N])
{
    for (const KeyCase &c : cases) {
        const std::optional<Key> got = parse(QString::fromLatin1(c.key));
        ASSERT_EQ(got.has_value(), c.expected.has_value()) << c.key;
        if (got) {
            EXPECT_EQ(got->keyCode, c.expected->keyCode) << c.key;
            EXPECT_EQ(got->modifiers, c.expected->modifiers) << c.key;
        }
    }
}

} // namespace

TEST(KnownWindowManagerTest, OpenboxKeysAsRcXmlWritesThem)
{
    const KeyCase cases[] = {
        {"A-Tab", Key(KeyCode::tab, alt)},
        {"A-S-Tab", Key(KeyCode::tab, alt | shift)},
        {"C-A-Left", Key(KeyCode::left, ctrl | alt)},
        {"W-S-Right", Key(KeyCode::right, super | shift)},
        {"W-d", Key(KeyCode::d, super)},
        {"W-D", Key(KeyCode::d, super)},
        {"W-F4", Key(KeyCode::f4, super)},
        {"Mod1-Tab", Key(KeyCode::tab, alt)},
        {"mod4-Up", Key(KeyCode::up, super)},
        {"Control-Shift-Next", Key(KeyCode::pageDown, ctrl | shift)},
        {"A-space", Key(KeyCode::space, alt)},
        {"Print", std::nullopt},     // no key of ours
        {"H-Tab", std::nullopt},     // Hyper: no modifier of ours
        {"M-Tab", std::nullopt},     // Meta: its own modifier in openbox
        {"A-", std::nullopt},
        {"", std::nullopt},
    };
    expectKeys(&OpenboxWindowManager::key, cases);
}

// Only a <keybind> right under <keyboard> is grabbed, and of a chain only its first key.
TEST(KnownWindowManagerTest, OpenboxBindsOnlyTheKeysItGrabs)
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
        Key key;
        bool bound;
    };
    const Case cases[] = {
        {Key(KeyCode::tab, alt), true},
        {Key(KeyCode::tab, alt | shift), false},
        {Key(KeyCode::tab, ctrl | alt), false},
        {Key(KeyCode::a, ctrl), true},           // a chain's first key
        {Key(KeyCode::left, super), false},      // its second
        {Key(KeyCode::e, super), true},
        {Key(KeyCode::up, ctrl | alt), false},   // nested: the chain's next key
        {Key(KeyCode::right, ctrl | alt), false}, // outside <keyboard>
        {Key(KeyCode::left, alt), false},        // a mouse binding
    };
    for (const Case &c : cases)
        EXPECT_EQ(openboxBinds(rc, c.key), c.bound) << c.key.keyCode << " " << c.key.modifiers;
    EXPECT_FALSE(openboxBinds("<openbox_config><keyboard><keybind key=\"A-Tab\"", Key(KeyCode::d, alt)));
    EXPECT_FALSE(openboxBinds("not xml", Key(KeyCode::tab, alt)));
}

TEST(KnownWindowManagerTest, IcewmKeysAsItsFilesWriteThem)
{
    const KeyCase cases[] = {
        {"Alt+Tab", Key(KeyCode::tab, alt)},
        {"Alt+Ctrl+Left", Key(KeyCode::left, ctrl | alt)},
        {"ctrl+alt+shift+left", Key(KeyCode::left, ctrl | alt | shift)},
        {"Ctrl+Esc", Key(KeyCode::escape, ctrl)},
        {"Alt+Ctrl+Del", Key(KeyCode::forwardDelete, ctrl | alt)},
        {"Alt+Ctrl+Space", Key(KeyCode::space, ctrl | alt)},
        {"Super+d", Key(KeyCode::d, super)},
        {"Meta+Tab", std::nullopt},  // its own modifier in IceWM
        {"Alt+KP_Left", std::nullopt}, // no key of ours
        {"Alt+", std::nullopt},
        {"", std::nullopt},
    };
    expectKeys(&IceWMWindowManager::key, cases);
}

// IceWM's built-in keys hold where its preferences set nothing; a preference moves or empties
// one; the switching keys go with QuickSwitch=0; its window keys (grabbed on each frame) and
// commented lines hold nothing; the keys file adds its `key` lines.
TEST(KnownWindowManagerTest, IcewmBindsItsBuiltInKeysTheFilesChange)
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
        Key key;
        bool bound;
    };
    const Case cases[] = {
        {{}, Key(KeyCode::tab, alt), true},
        {{}, Key(KeyCode::left, ctrl | alt), true},
        {{}, Key(KeyCode::left, ctrl | alt | shift), true},
        {{}, Key(KeyCode::grave, alt), true},
        {{}, Key(KeyCode::f4, alt), false},
        {preferences, Key(KeyCode::left, ctrl | alt), false},
        {preferences, Key(KeyCode::left, super), true},
        {preferences, Key(KeyCode::d, ctrl | alt), false},
        {preferences, Key(KeyCode::escape, ctrl), true},
        {preferences, Key(KeyCode::tab, ctrl), false},
        {preferences, Key(KeyCode::f4, alt), false},
        {preferences, Key(KeyCode::f6, alt), true},
        {preferences, Key(KeyCode::escape, alt), false},
        {"QuickSwitch=0\n", Key(KeyCode::tab, alt), false},
        {"QuickSwitch=0\n", Key(KeyCode::tab, alt | shift), false},
        {"QuickSwitch=0\n", Key(KeyCode::left, ctrl | alt), true},
        {{}, Key(KeyCode::t, ctrl | alt), true},
        {{}, Key(KeyCode::f1, super), true},
        {{}, Key(KeyCode::f2, ctrl), false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(icewmBinds(c.preferences, keys, c.key), c.bound)
            << c.preferences.constData() << " " << c.key.keyCode << " " << c.key.modifiers;
}

// Fluxbox's lines: modifiers before the key, a chain's first key, the default key mode only,
// mouse bindings and comments none.
TEST(KnownWindowManagerTest, FluxboxBindsTheKeysOfItsDefaultMode)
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
        Key key;
        bool bound;
    };
    const Case cases[] = {
        {Key(KeyCode::tab, alt), true},
        {Key(KeyCode::tab, alt | shift), false},
        {Key(KeyCode::left, ctrl | alt), true},
        {Key(KeyCode::x, super), true},
        {Key(KeyCode::y, super), false},   // a chain's second key
        {Key(KeyCode::up, super), true},
        {Key(KeyCode::right, alt), false}, // another key mode
        {Key(KeyCode::d, super), false},
        {Key(KeyCode::e, super), false},
        {Key(KeyCode::f12, 0), true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(fluxboxBinds(keys, c.key), c.bound) << c.key.keyCode << " " << c.key.modifiers;
}

// Openbox's own search for its file, the running window manager's name, and the bounded read.
class KnownWindowManagerFilesTest : public TempHomeTest
{
protected:
    Places sources(const QString &wm = QStringLiteral("Openbox")) const
    {
        Places places;
        places.name = wm;
        places.configHome = home() + QStringLiteral("/.config");
        places.configDirs = {scratch() + QStringLiteral("/etc/xdg")};
        places.home = home();
        return places;
    }
    static QByteArray rc(const char *key)
    {
        return QByteArrayLiteral("<openbox_config><keyboard><keybind key=\"") + key +
               QByteArrayLiteral("\"/></keyboard></openbox_config>");
    }
};

TEST_F(KnownWindowManagerFilesTest, TheWindowManagerIsNamedOnlyWhenItsFileBindsTheKey)
{
    const Key altTab(KeyCode::tab, alt);
    // No file anywhere: openbox's defaults bind nothing we could name.
    EXPECT_EQ(holder(altTab, sources()), std::nullopt);

    writeFile(scratch() + QStringLiteral("/etc/xdg/openbox/rc.xml"), rc("A-Tab"));
    EXPECT_EQ(holder(altTab, sources()), QStringLiteral("Openbox"));
    // Another window manager's name: openbox's file is not what it reads.
    EXPECT_EQ(holder(altTab, sources(QStringLiteral("Xfwm4"))), std::nullopt);

    // The user's own file comes first, and it binds something else.
    writeFile(home() + QStringLiteral("/.config/openbox/rc.xml"), rc("W-Tab"));
    EXPECT_EQ(holder(altTab, sources()), std::nullopt);
    EXPECT_EQ(holder(Key(KeyCode::tab, super), sources()), QStringLiteral("Openbox"));

    // The file openbox said it loaded wins over the search.
    Places published = sources();
    published.openboxConfig = scratch() + QStringLiteral("/etc/xdg/openbox/rc.xml");
    EXPECT_EQ(holder(altTab, published), QStringLiteral("Openbox"));

    // A file that is no regular file is not read.
    QFile::remove(home() + QStringLiteral("/.config/openbox/rc.xml"));
    ASSERT_TRUE(QDir().mkpath(home() + QStringLiteral("/.config/openbox/rc.xml")));
    published.openboxConfig = home() + QStringLiteral("/.config/openbox/rc.xml");
    EXPECT_EQ(holder(altTab, published), std::nullopt);
}

// IceWM's folders: its private one ($ICEWM_PRIVCFG, else ~/.config/icewm where it exists, else
// ~/.icewm) wholly before the system's, file by file; its built-in keys where no file sets them.
TEST_F(KnownWindowManagerFilesTest, IcewmIsNamedFromTheFilesItReads)
{
    const Key altTab(KeyCode::tab, alt);
    const Key ctrlAltT(KeyCode::t, ctrl | alt);
    Places ice = sources(QStringLiteral("IceWM 3.3.1 (Linux 6.1.0/x86_64)"));
    // No file at all: its built-in keys.
    EXPECT_EQ(holder(altTab, ice), QStringLiteral("IceWM"));
    EXPECT_EQ(holder(ctrlAltT, ice), std::nullopt);

    writeFile(root() + QStringLiteral("/usr/share/icewm/keys"), "key \"Alt+Ctrl+t\" x-terminal-emulator\n");
    writeFile(root() + QStringLiteral("/etc/X11/icewm/preferences"), "QuickSwitch=0\n");
    EXPECT_EQ(holder(ctrlAltT, ice), QStringLiteral("IceWM"));
    EXPECT_EQ(holder(altTab, ice), std::nullopt);

    // ~/.icewm's files come first; ~/.config/icewm's once that folder exists, even empty.
    writeFile(home() + QStringLiteral("/.icewm/preferences"), "QuickSwitch=1\n");
    writeFile(home() + QStringLiteral("/.icewm/keys"), "");
    EXPECT_EQ(holder(altTab, ice), QStringLiteral("IceWM"));
    EXPECT_EQ(holder(ctrlAltT, ice), std::nullopt);
    ASSERT_TRUE(QDir().mkpath(home() + QStringLiteral("/.config/icewm")));
    EXPECT_EQ(holder(altTab, ice), std::nullopt);
    // $ICEWM_PRIVCFG before them all; prefoverride after the preferences.
    ice.icewmOwnFolder = scratch() + QStringLiteral("/own");
    writeFile(ice.icewmOwnFolder + QStringLiteral("/preferences"), "KeySysSwitchNext=\"Super+Tab\"\n");
    EXPECT_EQ(holder(Key(KeyCode::tab, super), ice), QStringLiteral("IceWM"));
    writeFile(ice.icewmOwnFolder + QStringLiteral("/prefoverride"), "KeySysSwitchNext=\"\"\n");
    EXPECT_EQ(holder(Key(KeyCode::tab, super), ice), std::nullopt);

    // A preferences file that is no regular file is not read: nothing is said.
    QFile::remove(ice.icewmOwnFolder + QStringLiteral("/prefoverride"));
    QFile::remove(ice.icewmOwnFolder + QStringLiteral("/preferences"));
    ASSERT_TRUE(::mkfifo(QFile::encodeName(ice.icewmOwnFolder + QStringLiteral("/preferences")).constData(), 0644) == 0);
    EXPECT_EQ(IceWMWindowManager::file(ice, QStringLiteral("preferences")), root() + QStringLiteral("/etc/X11/icewm/preferences"));
}

// Fluxbox's keys file: init's session.keyFile ("~" and $HOME its home), else ~/.fluxbox/keys,
// else the one it ships.
TEST_F(KnownWindowManagerFilesTest, FluxboxIsNamedFromTheKeysFileItsInitNames)
{
    const Key altTab(KeyCode::tab, alt);
    Places flux = sources(QStringLiteral("Fluxbox"));
    EXPECT_EQ(holder(altTab, flux), std::nullopt);
    writeFile(root() + QStringLiteral("/etc/X11/fluxbox/keys"), "Mod1 Tab :NextWindow\n");
    EXPECT_EQ(holder(altTab, flux), QStringLiteral("Fluxbox"));

    writeFile(home() + QStringLiteral("/.fluxbox/keys"), "Mod4 Tab :NextWindow\n");
    EXPECT_EQ(holder(altTab, flux), std::nullopt);
    writeFile(home() + QStringLiteral("/my-keys"), "Control Mod1 Left :PrevWorkspace\n");
    for (const char *named : {"~/my-keys", "$HOME/my-keys"}) {
        writeFile(home() + QStringLiteral("/.fluxbox/init"),
                  QByteArray("session.screen0.workspaces: 4\nsession.keyFile:\t") + named + "\n");
        EXPECT_EQ(FluxboxWindowManager::keysFile(flux), home() + QStringLiteral("/my-keys")) << named;
        EXPECT_EQ(holder(Key(KeyCode::left, ctrl | alt), flux), QStringLiteral("Fluxbox"));
    }
    // Another window manager running: fluxbox's files are not what it reads.
    EXPECT_EQ(holder(Key(KeyCode::left, ctrl | alt), sources()), std::nullopt);
}

// A reading notes every file and folder it looked at, missing ones too: each change that can change
// the keys (a file rewritten in place, a file or folder coming earlier in the search) tells it is
// stale, and without one it stays current. A file changed a moment before it was read is not
// trusted: a write in the same clock tick would leave its stamp as it was.
TEST_F(KnownWindowManagerFilesTest, AReadingTellsWhenItsFilesChanged)
{
    const Key altTab(KeyCode::tab, alt);
    const Places ice = sources(QStringLiteral("IceWM 3.3.1 (Linux 6.1.0/x86_64)"));
    const QString userRc = home() + QStringLiteral("/.config/openbox/rc.xml");
    writeFile(scratch() + QStringLiteral("/etc/xdg/openbox/rc.xml"), rc("A-Tab"));
    writeFile(home() + QStringLiteral("/.icewm/preferences"), "QuickSwitch=1\n");
    writeFile(root() + QStringLiteral("/etc/X11/icewm/preferences"), "QuickSwitch=0\n");
    writeFile(home() + QStringLiteral("/.fluxbox/keys"), "Mod1 Tab :NextWindow\n");
    const struct
    {
        const char *what;
        Places places;
        std::function<void()> change;
        bool boundBefore;
        bool boundAfter;
    } cases[] = {
        {"the user's own rc.xml comes before the system's", sources(), [&] { writeFile(userRc, rc("W-Tab")); },
         true, false},
        {"rc.xml rewritten in place, its size kept", sources(), [&] { writeFile(userRc, rc("A-Tab")); }, false,
         true},
        {"~/.config/icewm comes before ~/.icewm", ice,
         [&] { ASSERT_TRUE(QDir().mkpath(home() + QStringLiteral("/.config/icewm"))); }, true, false},
        {"fluxbox's init names another keys file", sources(QStringLiteral("Fluxbox")),
         [&] {
             writeFile(home() + QStringLiteral("/other-keys"), "Mod4 Tab :NextWindow\n");
             writeFile(home() + QStringLiteral("/.fluxbox/init"), "session.keyFile: ~/other-keys\n");
         },
         true, false},
    };
    for (const auto &c : cases) {
        KnownWindowManager::FilesSeen seen;
        EXPECT_EQ(KnownWindowManager::keysOf(c.places, &seen)->keys.contains(altTab), c.boundBefore) << c.what;
        EXPECT_FALSE(seen.files.isEmpty()) << c.what;
        // Files written just now are not yet trusted; a moment later they are.
        QThread::msleep(150);
        seen = {};
        KnownWindowManager::keysOf(c.places, &seen);
        EXPECT_TRUE(seen.unchanged()) << c.what;
        c.change();
        EXPECT_FALSE(seen.unchanged()) << c.what;
        QThread::msleep(150);
        EXPECT_FALSE(seen.unchanged()) << c.what << ", a moment later";
        EXPECT_EQ(KnownWindowManager::keysOf(c.places, nullptr)->keys.contains(altTab), c.boundAfter) << c.what;
    }
    // One not known here reads nothing.
    KnownWindowManager::FilesSeen none;
    EXPECT_TRUE(KnownWindowManager::keysOf(sources(QStringLiteral("Unknown WM")), &none) == std::nullopt);
    EXPECT_TRUE(none.files.isEmpty());
}

// The edge settings as each window manager's own file holds them.
TEST(KnownWindowManagerTest, EdgeSettingsAreReadFromTheirFiles)
{
    const auto openboxRc = [](const QByteArray &mouse) -> QByteArray {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<openbox_config xmlns=\"http://openbox.org/3.4/rc\">\n"
               "<mouse><dragThreshold>1</dragThreshold>" + mouse + "</mouse>\n</openbox_config>\n";
    };
    EXPECT_EQ(OpenboxWindowManager::edgeWarpTime(openboxRc("<screenEdgeWarpTime>400</screenEdgeWarpTime>")), 400);
    EXPECT_EQ(OpenboxWindowManager::edgeWarpTime(openboxRc("<screenEdgeWarpTime> 0 </screenEdgeWarpTime>")), 0);
    EXPECT_EQ(OpenboxWindowManager::edgeWarpTime(openboxRc("")), std::nullopt);
    EXPECT_EQ(OpenboxWindowManager::edgeWarpTime("<openbox_config><mouse><screenEdgeWarpTime>4"), std::nullopt);
    EXPECT_EQ(XfwmWindowManager::tileOnMove(R"(<channel name="xfwm4" version="1.0"><property name="general" type="empty">
      <property name="tile_on_move" type="bool" value="false"/></property></channel>)"),
              false);
    EXPECT_EQ(XfwmWindowManager::tileOnMove(R"(<channel name="xfwm4"><property name="general" type="empty"/></channel>)"),
              std::nullopt);
    EXPECT_EQ(KWinWindowManager::electricBorderMaximize("[Compositing]\nElectricBorderMaximize=false\n[Windows]\n"
                                                        "ElectricBorderMaximize=true\n"),
              true);
    EXPECT_EQ(KWinWindowManager::electricBorderMaximize("[Windows]\nElectricBorderMaximize = false\n"), false);
    EXPECT_EQ(KWinWindowManager::electricBorderMaximize("[Compositing]\nElectricBorderMaximize=false\n"), std::nullopt);
    EXPECT_EQ(IceWMWindowManager::edgeSwitch("# EdgeSwitch=1\nEdgeSwitch=\"1\"\n"), true);
    EXPECT_EQ(IceWMWindowManager::edgeSwitch("# EdgeSwitch=1\n"), std::nullopt);
}

// One rule finds the window manager by the name it announces, for its keys and its edges alike.
TEST(KnownWindowManagerTest, NamedByHowItsAnnouncedNameBegins)
{
    const struct
    {
        const char *announced;
        const char *title; // nullptr: none known
    } cases[] = {
        {"Openbox", "Openbox"},
        {"openbox", "Openbox"},
        {"IceWM 3.3.1 (Linux 6.1.0/x86_64)", "IceWM"},
        {"Fluxbox", "Fluxbox"},
        {"Xfwm4", "Xfwm4"},
        {"KWin", "KWin"},
        {"GNOME Shell", "GNOME"},
        {"Mutter (Muffin)", "GNOME"},
        {" Openbox ", "Openbox"},
        {"LG3D", nullptr},
        {"", nullptr},
    };
    for (const auto &c : cases) {
        const KnownWindowManager *known = KnownWindowManager::named(QString::fromUtf8(c.announced));
        EXPECT_EQ(known ? known->title() : QString(), c.title ? QString::fromUtf8(c.title) : QString()) << c.announced;
    }
    // Each one is in the one list, under one title.
    QStringList titles;
    for (const KnownWindowManager *each : KnownWindowManager::all())
        titles << each->title();
    EXPECT_EQ(titles, (QStringList{QStringLiteral("Openbox"), QStringLiteral("IceWM"), QStringLiteral("Fluxbox"),
                                   QStringLiteral("Xfwm4"), QStringLiteral("KWin"), QStringLiteral("GNOME")}));
}
