// The X11 session's keys on a private Xvfb, driven by XTEST through xdotool (an independent
// driver) and judged by a second client of the same server.
#include "X11TestDisplay.h"
#include "TestWait.h"

#include <QElapsedTimer>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QThread>

#include "app/HotKeys.h"
#include "app/KeyNames.h"
#include "app/ShortcutStore.h"
#include "platform/Defaults.h"
#include "platform/DesktopChoice.h"
#include "platform/Dispatch.h"
#include "platform/EventTaps.h"
#include "platform/HotKeyRegistrar.h"
#include "platform/KeyboardLayout.h"
#include "platform/KeystrokePoster.h"
#include "platform/x11/X11HotKeys.h"
#include "platform/x11/X11Input.h"
#include "platform/x11/X11InputSession.h"
#include "platform/x11/X11Session.h"

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <thread>

namespace {

X11TestDisplay *g_display = nullptr;

// Another program on the same display.
class OtherClient
{
public:
    OtherClient()
    {
        m_conn = xcb_connect(g_display->nameBytes().constData(), nullptr);
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_conn)).data->root;
    }
    ~OtherClient() { xcb_disconnect(m_conn); }

    bool grabKey(quint8 code, quint16 mods)
    {
        xcb_generic_error_t *error =
            xcb_request_check(m_conn, xcb_grab_key_checked(m_conn, 1, m_root, mods, code, XCB_GRAB_MODE_ASYNC,
                                                           XCB_GRAB_MODE_ASYNC));
        std::free(error);
        return error == nullptr;
    }
    // The server's key repeat on or off (the session starts with it off), applied when this returns.
    void setAutoRepeat(bool on)
    {
        const quint32 mode = on ? XCB_AUTO_REPEAT_MODE_ON : XCB_AUTO_REPEAT_MODE_OFF;
        xcb_change_keyboard_control(m_conn, XCB_KB_AUTO_REPEAT_MODE, &mode);
        std::free(xcb_get_input_focus_reply(m_conn, xcb_get_input_focus(m_conn), nullptr));
    }
    // The keyboard's whole grab, as a menu or a screen locker takes it.
    bool grabKeyboard()
    {
        xcb_grab_keyboard_reply_t *reply = xcb_grab_keyboard_reply(
            m_conn, xcb_grab_keyboard(m_conn, 0, m_root, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
            nullptr);
        const bool ok = reply && reply->status == XCB_GRAB_STATUS_SUCCESS;
        std::free(reply);
        return ok;
    }
    // Returns once the server has let go (a round trip), so a grab asked for next can succeed.
    void ungrabKeyboard()
    {
        xcb_ungrab_keyboard(m_conn, XCB_CURRENT_TIME);
        std::free(xcb_get_input_focus_reply(m_conn, xcb_get_input_focus(m_conn), nullptr));
    }
    // The first keysym of the key in the core keyboard mapping: a path that knows no XKB names.
    quint32 keysym(quint8 code)
    {
        xcb_get_keyboard_mapping_reply_t *reply =
            xcb_get_keyboard_mapping_reply(m_conn, xcb_get_keyboard_mapping(m_conn, code, 1), nullptr);
        quint32 sym = 0;
        if (reply && xcb_get_keyboard_mapping_keysyms_length(reply) > 0)
            sym = xcb_get_keyboard_mapping_keysyms(reply)[0];
        std::free(reply);
        return sym;
    }
    // Waits for the next key press or release the grab brings; {type, keycode, state}.
    std::optional<std::tuple<quint8, quint8, quint16>> nextKey(int limitMs = 10000)
    {
        std::optional<std::tuple<quint8, quint8, quint16>> key;
        const auto arrived = [&] {
            while (xcb_generic_event_t *event = xcb_poll_for_event(m_conn)) {
                const quint8 type = event->response_type & 0x7f;
                if (type == XCB_KEY_PRESS || type == XCB_KEY_RELEASE) {
                    const auto *press = reinterpret_cast<xcb_key_press_event_t *>(event);
                    key = std::make_tuple(type, press->detail, press->state);
                }
                std::free(event);
                if (key)
                    return true;
            }
            return false;
        };
        TestWait::untilPaused(arrived, limitMs);
        return key;
    }

private:
    xcb_connection_t *m_conn = nullptr;
    xcb_window_t m_root = 0;
};

class X11KeysTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        g_display = new X11TestDisplay;
        if (!g_display->start()) {
            delete g_display;
            g_display = nullptr;
            return;
        }
        g_display->run(QStringLiteral("setxkbmap"), {QStringLiteral("us")});
        qputenv("DISPLAY", g_display->nameBytes());
        // As the application starts: the session's desktop, and its keys with it.
        DesktopChoice::chooseAtStart();
    }

    void SetUp() override
    {
        if (!g_display || !X11InputSession::isInstalled())
            GTEST_SKIP() << "Xvfb başlatılamadı; X11 sınamaları atlandı";
        input = X11InputSession::input();
        session = X11InputSession::session();
    }

    // A tap that holds the keyboard, as the switcher's does: it records what it hears and lets
    // nothing through. Null when the keyboard could not be taken.
    std::shared_ptr<EventTap> grabbingTap(QList<SessionEvent> &heard) const
    {
        return session->createTap(SessionEventStream::sessionEventTap, SessionEventStream::headInsertEventTap,
                                  SessionEventStream::tapOptionGrabKeyboard, 0x1C00,
                                  [&heard](quint32, const SessionEvent &event) -> std::optional<SessionEvent> {
                                      heard.append(event);
                                      return std::nullopt;
                                  });
    }

    X11Input *input = nullptr;
    X11Session *session = nullptr;
};

TEST_F(X11KeysTest, VirtualKeysFindTheirXKeysByNameInTheServersKeymap)
{
    OtherClient judge;
    // Virtual key code → the symbol the server's own (core) mapping puts on the key found.
    const std::pair<quint32, quint32> cases[] = {
        {0, 'a'},      {12, 'q'},      {35, 'p'},      {33, '['},      {50, '`'},     {48, 0xff09 /* Tab */},
        {53, 0xff1b},  {36, 0xff0d},   {58, 0xffe9},   {55, 0xffeb},   {59, 0xffe3},  {56, 0xffe1},
        {123, 0xff51}, {126, 0xff52},  {122, 0xffbe},  {76, 0xff8d},   {115, 0xff50}, {117, 0xffff},
    };
    for (const auto &[virtualKey, keysym] : cases) {
        const auto code = input->xKeyCode(virtualKey);
        ASSERT_TRUE(code) << virtualKey;
        EXPECT_EQ(judge.keysym(*code), keysym) << "virtual key " << virtualKey;
    }
    // Both ways for every key the keymap names.
    int named = 0;
    for (quint32 virtualKey = 0; virtualKey < 128; ++virtualKey)
        if (const auto code = input->xKeyCode(virtualKey)) {
            ++named;
            EXPECT_EQ(input->virtualKey(*code), virtualKey) << X11Input::keyName(virtualKey).toStdString();
        }
    EXPECT_GT(named, 90);
    EXPECT_FALSE(input->xKeyCode(63)); // fn has no key of its own on a PC keyboard
}

TEST_F(X11KeysTest, KeyCapsFollowTheDisplaysKeymap)
{
    // The key right of P.
    ASSERT_EQ(g_display->run(QStringLiteral("setxkbmap"), {QStringLiteral("tr")}), 0);
    EXPECT_TRUE(waitUntil([] { return KeyNames::layoutName(33) == QStringLiteral("Ğ"); }))
        << KeyNames::layoutName(33).toStdString();
    EXPECT_EQ(KeyNames::layoutName(34), QStringLiteral("I")); // dotless ı, Turkish upper case
    EXPECT_EQ(KeyNames::layoutName(39), QStringLiteral("İ"));
    EXPECT_EQ(input->layoutShortName(), QStringLiteral("tr"));
    EXPECT_EQ(InputSources::currentLayout()->id(), QStringLiteral("xkb:tr"));

    ASSERT_EQ(g_display->run(QStringLiteral("setxkbmap"), {QStringLiteral("us")}), 0);
    EXPECT_TRUE(waitUntil([] { return KeyNames::layoutName(33) == QStringLiteral("["); }))
        << KeyNames::layoutName(33).toStdString();
    EXPECT_EQ(KeyNames::layoutName(34), QStringLiteral("I")); // i upper-cased as the layout's language does
}

TEST_F(X11KeysTest, InputSourcesAreTheServersGroups)
{
    const auto enabledIDs = [] {
        QStringList ids;
        for (const InputSource &source : InputSources::list(std::nullopt, InputSources::typeKeyboardLayout, false))
            ids << source.id;
        return ids;
    };
    ASSERT_EQ(g_display->run(QStringLiteral("setxkbmap"), {QStringLiteral("-layout"), QStringLiteral("us,tr")}), 0);
    EXPECT_TRUE(waitUntil([&] { return enabledIDs() == QStringList{"us", "tr"}; }))
        << enabledIDs().join(' ').toStdString();
    ASSERT_TRUE(InputSources::select(QStringLiteral("tr")));
    EXPECT_EQ(InputSources::currentKeyboardLayout()->id, "tr");
    EXPECT_EQ(InputSources::currentKeyboardLayout()->localizedName, "Turkish");
    // The key caps follow the group the server now uses.
    EXPECT_TRUE(waitUntil([] { return KeyNames::layoutName(33) == QStringLiteral("Ğ"); }));
    ASSERT_TRUE(InputSources::select(QStringLiteral("us")));
    EXPECT_TRUE(waitUntil([] { return KeyNames::layoutName(33) == QStringLiteral("["); }));
    g_display->run(QStringLiteral("setxkbmap"), {QStringLiteral("us")});
}

TEST_F(X11KeysTest, HotKeyFiresWithAndWithoutLocksAndIsFreedOnUnregister)
{
    HotKeyRegistrar &registrar = HotKeyRegistrar::system();
    ASSERT_NE(dynamic_cast<X11HotKeys *>(&registrar), nullptr);
    QList<quint32> pressed;
    registrar.installHandler([&pressed](HotKeyRegistrar::HotKeyID id) {
        pressed.append(id.id);
        return HotKeyRegistrar::noErr;
    });
    HotKeyRegistrar::Ref ref = 0;
    // ⌥⌘E: Alt (Mod1) and Super (Mod4).
    ASSERT_EQ(registrar.registerHotKey(14, 2304, {fourCharCode("TSRN"), 110}, &ref), HotKeyRegistrar::noErr);
    ASSERT_NE(ref, 0u);

    const struct
    {
        const char *lockKey; // pressed once before and once after
    } locks[] = {{nullptr}, {"Num_Lock"}, {"Caps_Lock"}};
    for (const auto &lock : locks) {
        pressed.clear();
        if (lock.lockKey)
            g_display->xdotool({QStringLiteral("key"), QString::fromLatin1(lock.lockKey)});
        g_display->xdotool({QStringLiteral("key"), QStringLiteral("super+alt+e")});
        EXPECT_TRUE(waitUntil([&pressed] { return !pressed.isEmpty(); })) << (lock.lockKey ? lock.lockKey : "no lock");
        EXPECT_EQ(pressed, QList<quint32>{110});
        if (lock.lockKey)
            g_display->xdotool({QStringLiteral("key"), QString::fromLatin1(lock.lockKey)});
    }
    // Only the exact modifiers: ⌘E alone belongs to whoever has the focus.
    pressed.clear();
    g_display->xdotool({QStringLiteral("key"), QStringLiteral("super+e")});
    g_display->xdotool({QStringLiteral("key"), QStringLiteral("super+alt+e")});
    EXPECT_TRUE(waitUntil([&pressed] { return !pressed.isEmpty(); }));
    EXPECT_EQ(pressed, QList<quint32>{110});

    // The same combination twice is refused, as the system refuses it.
    HotKeyRegistrar::Ref again = 0;
    EXPECT_EQ(registrar.registerHotKey(14, 2304, {fourCharCode("TSRN"), 111}, &again),
              HotKeyRegistrar::eventHotKeyExistsErr);
    EXPECT_EQ(again, 0u);

    OtherClient other;
    const quint8 e = *input->xKeyCode(14);
    EXPECT_FALSE(other.grabKey(e, XCB_MOD_MASK_1 | XCB_MOD_MASK_4));
    EXPECT_EQ(registrar.unregisterHotKey(ref), HotKeyRegistrar::noErr);
    EXPECT_TRUE(other.grabKey(e, XCB_MOD_MASK_1 | XCB_MOD_MASK_4));
    EXPECT_TRUE(other.grabKey(e, XCB_MOD_MASK_1 | XCB_MOD_MASK_4 | input->numLockMask()));
}

TEST_F(X11KeysTest, AHotKeyHeldDownActsOnceThoughTheServerRepeatsIt)
{
    HotKeyRegistrar &registrar = HotKeyRegistrar::system();
    X11HotKeys *hotKeys = X11InputSession::hotKeys();
    ASSERT_NE(hotKeys, nullptr);
    QList<quint32> pressed;
    registrar.installHandler([&pressed](HotKeyRegistrar::HotKeyID id) {
        pressed.append(id.id);
        return HotKeyRegistrar::noErr;
    });
    HotKeyRegistrar::Ref ref = 0;
    ASSERT_EQ(registrar.registerHotKey(14, 2304, {fourCharCode("TSRN"), 120}, &ref), HotKeyRegistrar::noErr);
    const int repeatsBefore = hotKeys->repeatsIgnored();
    OtherClient other;
    other.setAutoRepeat(true);
    struct RepeatOff
    {
        OtherClient &other;
        ~RepeatOff() { other.setAutoRepeat(false); }
    } repeatOff{other};

    // Held past the server's repeat delay (a slow sender's press looks the same): the repeats
    // reach us, and the shortcut acts once.
    g_display->xdotool({QStringLiteral("keydown"), QStringLiteral("super+alt+e")});
    EXPECT_TRUE(waitUntil([&] { return hotKeys->repeatsIgnored() >= repeatsBefore + 2; }))
        << pressed.size() << " presses acted on";
    g_display->xdotool({QStringLiteral("keyup"), QStringLiteral("super+alt+e")});
    EXPECT_EQ(pressed, QList<quint32>{120});

    // Released, the next press is a press again.
    g_display->xdotool({QStringLiteral("key"), QStringLiteral("super+alt+e")});
    EXPECT_TRUE(waitUntil([&pressed] { return pressed.size() == 2; }));
    EXPECT_EQ(registrar.unregisterHotKey(ref), HotKeyRegistrar::noErr);
}

TEST_F(X11KeysTest, AShortcutAnotherClientHoldsIsRefusedWholly)
{
    HotKeyRegistrar &registrar = HotKeyRegistrar::system();
    OtherClient other;
    const quint8 escape = *input->xKeyCode(53);
    // Held by the other client only with Caps Lock on: half a shortcut is no shortcut.
    ASSERT_TRUE(other.grabKey(escape, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_LOCK));
    HotKeyRegistrar::Ref ref = 7;
    EXPECT_EQ(registrar.registerHotKey(53, 4608, {fourCharCode("TSRN"), 20}, &ref),
              HotKeyRegistrar::eventHotKeyExistsErr);
    EXPECT_EQ(ref, 0u);
    // Our variants that did succeed were let go again.
    OtherClient third;
    EXPECT_TRUE(third.grabKey(escape, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_SHIFT));
}

// A retry's batch is judged once all its answers are in, read together: the key another client
// holds is refused wholly, the free one is taken and works, and a press of it made while the
// answers were on their way is heard all the same.
TEST_F(X11KeysTest, ABatchAskedForIsJudgedWhenItsAnswersAreIn)
{
    HotKeyRegistrar &registrar = HotKeyRegistrar::system();
    QList<quint32> pressed;
    registrar.installHandler([&pressed](HotKeyRegistrar::HotKeyID id) {
        pressed.append(id.id);
        return HotKeyRegistrar::noErr;
    });
    OtherClient other;
    ASSERT_TRUE(other.grabKey(*input->xKeyCode(53), XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_SHIFT));
    std::optional<QList<std::pair<int, HotKeyRegistrar::Ref>>> answered;
    // ⌃⇧Escape (held by the other client) and ⌥⌘E (free).
    registrar.registerHotKeysThen({{53, 4608, {fourCharCode("TSRN"), 130}}, {14, 2304, {fourCharCode("TSRN"), 131}}},
                                  [&answered](const QList<std::pair<int, HotKeyRegistrar::Ref>> &results) {
                                      answered = results;
                                  });
    if (!answered)
        g_display->xdotool({QStringLiteral("key"), QStringLiteral("super+alt+e")});
    ASSERT_TRUE(waitUntil([&] { return answered.has_value(); }));
    ASSERT_EQ(answered->size(), 2);
    EXPECT_EQ(answered->at(0), std::make_pair(int(HotKeyRegistrar::eventHotKeyExistsErr), HotKeyRegistrar::Ref(0)));
    EXPECT_EQ(answered->at(1).first, HotKeyRegistrar::noErr);
    ASSERT_NE(answered->at(1).second, 0u);
    EXPECT_TRUE(waitUntil([&pressed] { return !pressed.isEmpty(); })) << "the press made meanwhile was lost";
    pressed.clear();
    g_display->xdotool({QStringLiteral("key"), QStringLiteral("super+alt+e")});
    EXPECT_TRUE(waitUntil([&pressed] { return !pressed.isEmpty(); }));
    EXPECT_EQ(pressed, QList<quint32>{131});
    // The refused one left nothing of ours behind.
    OtherClient third;
    EXPECT_TRUE(third.grabKey(*input->xKeyCode(53), XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_LOCK));
    EXPECT_EQ(registrar.unregisterHotKey(answered->at(1).second), HotKeyRegistrar::noErr);
}

// Gives the rig's openbox its own configuration back when a test that set another ends.
struct RigConfigBack
{
    ~RigConfigBack() { XSession::useRigConfig(); }
};

// Openbox's rc.xml as the rig runs it, with its own Alt+Tab or without.
QByteArray openboxWithAltTab(bool bound)
{
    const QByteArray keyboard =
        bound ? QByteArrayLiteral(R"(<keybind key="A-Tab"><action name="NextWindow"/></keybind>)") : QByteArray();
    return QByteArrayLiteral(R"(<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <focus><focusNew>yes</focusNew><followMouse>no</followMouse></focus>
  <desktops><number>1</number></desktops>
  <keyboard>)") + keyboard + QByteArrayLiteral(R"(</keyboard>
  <mouse></mouse>
</openbox_config>
)");
}

// `openbox --reconfigure` changes no check window, but it announces itself on the root: those
// waiting for a refused key hear of it, and the key openbox no longer binds is free at once.
TEST_F(X11KeysTest, OpenboxReconfigureIsHeardAsTheHoldersChanging)
{
    if (XSession::windowManager() != XSession::WindowManager::openbox)
        GTEST_SKIP() << "openbox is needed";
    ASSERT_TRUE(XSession::setOpenboxConfig(openboxWithAltTab(true))) << XSession::failure().toStdString();
    const RigConfigBack restore;
    // What the restart announced is behind us before anyone listens.
    std::free(xcb_get_input_focus_reply(input->connection(), xcb_get_input_focus(input->connection()), nullptr));
    input->dispatchPending();

    HotKeyRegistrar &registrar = HotKeyRegistrar::system();
    int heard = 0;
    registrar.setHoldersChangedHandler([&heard] { ++heard; });
    HotKeyRegistrar::Ref ref = 0;
    const HotKeyRegistrar::HotKeyID id{fourCharCode("TSRN"), 120};
    ASSERT_EQ(registrar.registerHotKey(48, 2048, id, &ref), HotKeyRegistrar::eventHotKeyExistsErr)
        << "openbox holds Alt+Tab";

    QFile rc(XSession::openboxConfigPath());
    ASSERT_TRUE(rc.open(QIODevice::WriteOnly | QIODevice::Truncate));
    rc.write(openboxWithAltTab(false));
    rc.close();
    ASSERT_EQ(g_display->run(QStringLiteral("openbox"), {QStringLiteral("--reconfigure")}), 0);
    EXPECT_TRUE(waitUntil([&] {
        input->dispatchPending();
        return heard > 0;
    }));
    EXPECT_TRUE(waitUntil([&] { return registrar.registerHotKey(48, 2048, id, &ref) == HotKeyRegistrar::noErr; }));
    if (ref)
        registrar.unregisterHotKey(ref);
    registrar.setHoldersChangedHandler({});
}

// A page asks for each row's clashes as it is drawn; the window manager's file is read again only
// when it changed, and then the row names the new holder, and stops naming it when it lets go.
TEST_F(X11KeysTest, AClashWithTheWindowManagerFollowsItsFile)
{
    if (XSession::windowManager() != XSession::WindowManager::openbox)
        GTEST_SKIP() << "openbox is needed";
    ASSERT_TRUE(XSession::setOpenboxConfig(openboxWithAltTab(false))) << XSession::failure().toStdString();
    const RigConfigBack restore;
    QTemporaryDir folder;
    Defaults defaults(QStringLiteral("test.x11.wmclash"), folder.path());
    HotKeys keys(HotKeyRegistrar::system());
    ShortcutStore store(defaults, keys);
    const QString id = QStringLiteral("alttab.all");
    const auto namesOpenbox = [&] { return store.conflicts(id).contains(QStringLiteral("Openbox")); };
    EXPECT_FALSE(namesOpenbox());
    const auto writeRc = [](bool bound) {
        QFile rc(XSession::openboxConfigPath());
        ASSERT_TRUE(rc.open(QIODevice::WriteOnly | QIODevice::Truncate));
        rc.write(openboxWithAltTab(bound));
    };
    writeRc(true);
    ASSERT_EQ(g_display->run(QStringLiteral("openbox"), {QStringLiteral("--reconfigure")}), 0);
    EXPECT_TRUE(waitUntil(namesOpenbox, 5000)) << "the row does not name the window manager that binds its key now";
    writeRc(false);
    ASSERT_EQ(g_display->run(QStringLiteral("openbox"), {QStringLiteral("--reconfigure")}), 0);
    EXPECT_TRUE(waitUntil([&] { return !namesOpenbox(); }, 5000)) << "the row still names the old holder";
}

// While a refused key waits for its holder to change, other programs' windows coming and going
// never reach the keys' connection, whose events the main thread reads: the window list's reader
// hears the window manager on its own connection and tells only of its changes.
TEST_F(X11KeysTest, OtherWindowsComingAndGoingNeverReachTheKeysConnectionWhileAKeyWaits)
{
    if (XSession::windowManager() != XSession::WindowManager::openbox)
        GTEST_SKIP() << "openbox is needed";
    ASSERT_TRUE(XSession::setOpenboxConfig(openboxWithAltTab(true))) << XSession::failure().toStdString();
    const RigConfigBack restore;
    std::free(xcb_get_input_focus_reply(input->connection(), xcb_get_input_focus(input->connection()), nullptr));
    input->dispatchPending();

    HotKeyRegistrar &registrar = HotKeyRegistrar::system();
    HotKeyRegistrar::Ref ref = 0;
    ASSERT_EQ(registrar.registerHotKey(48, 2048, {fourCharCode("TSRN"), 121}, &ref),
              HotKeyRegistrar::eventHotKeyExistsErr)
        << "openbox holds Alt+Tab";
    registrar.setHoldersChangedHandler([] {});
    const auto stopWaiting = qScopeGuard([&] { registrar.setHoldersChangedHandler({}); });
    int heard = 0;
    const int listener = input->addListener([&heard](const xcb_generic_event_t *event) {
        switch (event->response_type & 0x7f) {
        case XCB_CREATE_NOTIFY:
        case XCB_DESTROY_NOTIFY:
        case XCB_MAP_NOTIFY:
        case XCB_UNMAP_NOTIFY:
        case XCB_REPARENT_NOTIFY:
        case XCB_CONFIGURE_NOTIFY:
        case XCB_PROPERTY_NOTIFY:
            ++heard;
        }
    });
    const auto unlisten = qScopeGuard([&] { input->removeListener(listener); });

    XSession::Client client({.titles = {QStringLiteral("Gelen")}});
    ASSERT_TRUE(client.waitReady());
    for (int i = 0; i < 3; ++i) {
        const quint32 id = client.send(QStringLiteral("open Gelip giden %1").arg(i));
        ASSERT_NE(id, 0u);
        client.send(QStringLiteral("close %1").arg(id, 0, 16));
        ASSERT_TRUE(client.waitClosed(id));
    }
    // Whatever the server sent the keys' connection is in by now.
    std::free(xcb_get_input_focus_reply(input->connection(), xcb_get_input_focus(input->connection()), nullptr));
    input->dispatchPending();
    EXPECT_EQ(heard, 0) << "other windows' changes reached the keys' connection";
}

// Openbox as installed binds Alt+Tab (and Ctrl+Alt+arrows) for itself: the switcher's key is
// refused, asked for again less and less often while it stays held, and taken at once when
// another window manager comes in its place (a new check window on the root), however long ago
// the last retry was. The main queue runs on a virtual clock that moves here only by the moment
// the server's answers are given to come in: only the window manager's change can ask.
TEST_F(X11KeysTest, AKeyTheStockWindowManagerHoldsIsTakenAtOnceWhenAnotherReplacesIt)
{
    if (XSession::windowManager() != XSession::WindowManager::openbox)
        GTEST_SKIP() << "openbox is needed";
    struct Restore
    {
        QByteArray configDirs = qgetenv("XDG_CONFIG_DIRS");
        ~Restore()
        {
            Dispatch::firstWindowShown(); // the hold is let go, whatever stopped the test
            Dispatch::setMain(nullptr);
            XSession::useRigConfig();
            qputenv("XDG_CONFIG_DIRS", configDirs);
        }
    } restore;
    // The configuration openbox ships, from the folder it reads it from.
    if (!QFile::exists(QStringLiteral("/etc/xdg/openbox/rc.xml")))
        GTEST_SKIP() << "openbox's own rc.xml is not installed";
    qputenv("XDG_CONFIG_DIRS", "/etc/xdg");
    ASSERT_TRUE(XSession::useOpenboxDefaultConfig()) << XSession::failure().toStdString();
    // What the restart announced is behind us before anyone listens.
    std::free(xcb_get_input_focus_reply(input->connection(), xcb_get_input_focus(input->connection()), nullptr));
    input->dispatchPending();

    Dispatch::ManualScheduler clock;
    Dispatch::setMain(&clock);
    QTemporaryDir folder;
    Defaults defaults(QStringLiteral("test.x11.heldkeys"), folder.path());
    HotKeys keys(HotKeyRegistrar::system());
    ShortcutStore store(defaults, keys);
    QSet<QString> failed;
    store.registerShortcut(QStringLiteral("alttab.all"), 50, true, failed, [] {});
    // At start the holder is looked up once the first window has shown, and told as a change.
    Dispatch::holdUntilFirstWindow();
    store.setUnavailable(failed);
    ASSERT_EQ(store.unavailable(), QSet<QString>{QStringLiteral("alttab.all")}) << "openbox holds Alt+Tab";
    EXPECT_EQ(store.holder(QStringLiteral("alttab.all")), QString());
    int told = 0;
    QObject::connect(&store, &ShortcutStore::unavailableChanged, [&] { ++told; });
    Dispatch::firstWindowShown();
    EXPECT_EQ(told, 1);
    // Its rc.xml binds A-Tab: the refusal names it where "başka bir uygulama" stood.
    EXPECT_EQ(store.holder(QStringLiteral("alttab.all")), QStringLiteral("Openbox"));
    EXPECT_EQ(store.conflicts(QStringLiteral("alttab.all")).value(0), QStringLiteral("Openbox"));
    // Ten quiet minutes: asked for now and then, still held, the waits grown to minutes.
    for (int minute = 0; minute < 10; ++minute) {
        clock.advance(60);
        input->dispatchPending();
    }
    ASSERT_EQ(store.unavailable().size(), 1);
    EXPECT_GE(store.retryDelay(), 60);

    ASSERT_TRUE(XSession::useRigConfig()) << XSession::failure().toStdString();
    EXPECT_TRUE(waitUntil([&] {
        input->dispatchPending();
        clock.advance(0.06);
        return store.unavailable().isEmpty();
    })) << "the key the old window manager held is not taken";
    EXPECT_TRUE(keys.isRegistered(50));
    keys.unregister(50);
}

TEST_F(X11KeysTest, HotKeysSurviveAKeymapChange)
{
    HotKeyRegistrar &registrar = HotKeyRegistrar::system();
    int presses = 0;
    registrar.installHandler([&presses](HotKeyRegistrar::HotKeyID) {
        ++presses;
        return HotKeyRegistrar::noErr;
    });
    HotKeyRegistrar::Ref ref = 0;
    // ⌃⌥←
    ASSERT_EQ(registrar.registerHotKey(123, 6144, {fourCharCode("TSRN"), 100}, &ref), HotKeyRegistrar::noErr);
    int changes = 0;
    const auto connection = QObject::connect(input, &X11Input::keymapChanged, [&changes] { ++changes; });
    ASSERT_EQ(g_display->run(QStringLiteral("setxkbmap"), {QStringLiteral("tr")}), 0);
    EXPECT_TRUE(waitUntil([&changes] { return changes > 0; }));
    g_display->xdotool({QStringLiteral("key"), QStringLiteral("ctrl+alt+Left")});
    EXPECT_TRUE(waitUntil([&presses] { return presses == 1; }));
    EXPECT_EQ(static_cast<X11HotKeys &>(registrar).liveGrabs(), 1);
    QObject::disconnect(connection);
    registrar.unregisterHotKey(ref);
    g_display->run(QStringLiteral("setxkbmap"), {QStringLiteral("us")});
    waitUntil([] { return KeyNames::layoutName(33) == QStringLiteral("["); });
}

// The server announces a keymap also when only the typing keyboard changed (XTEST after a real
// one), the same map again: the grabs stay as they are, with no moment in which a shortcut pressed
// right then would go to the focused window.
TEST_F(X11KeysTest, AKeymapAnnouncedAgainUnchangedKeepsEveryGrab)
{
    HotKeyRegistrar &registrar = HotKeyRegistrar::system();
    int presses = 0;
    registrar.installHandler([&presses](HotKeyRegistrar::HotKeyID) {
        ++presses;
        return HotKeyRegistrar::noErr;
    });
    // The requests an announcement sends, counted by the connection's sequence numbers: with a
    // hot key held, no more than without any (the session's own follow-up is in both).
    xcb_connection_t *conn = input->connection();
    const auto requestsOfAnAnnouncement = [&] {
        const unsigned before = xcb_no_operation(conn).sequence;
        Q_EMIT input->keymapChanged();
        return xcb_no_operation(conn).sequence - before;
    };
    const unsigned withoutHotKeys = requestsOfAnAnnouncement();
    HotKeyRegistrar::Ref ref = 0;
    // ⌥⇥
    ASSERT_EQ(registrar.registerHotKey(48, 2048, {fourCharCode("TSRN"), 101}, &ref), HotKeyRegistrar::noErr);
    EXPECT_EQ(requestsOfAnAnnouncement(), withoutHotKeys) << "the grabs were let go and taken again";
    EXPECT_EQ(static_cast<X11HotKeys &>(registrar).liveGrabs(), 1);
    g_display->xdotool({QStringLiteral("key"), QStringLiteral("alt+Tab")});
    EXPECT_TRUE(waitUntil([&presses] { return presses == 1; }));
    registrar.unregisterHotKey(ref);
}

TEST_F(X11KeysTest, GrabbingTapHoldsTheKeyboardAloneAndLetsGoWhenSwitchedOff)
{
    SessionEventStream &stream = SessionEventStream::shared();
    ASSERT_EQ(&stream, session);
    QList<SessionEvent> heard;
    auto tap = grabbingTap(heard);
    ASSERT_TRUE(tap);
    tap->setScheduled(true);
    tap->enable(true);
    EXPECT_TRUE(session->keyboardGrabHeld());
    OtherClient other;
    EXPECT_FALSE(other.grabKeyboard());
    // A second holder is refused while the first holds it.
    EXPECT_FALSE(stream.createTap(SessionEventStream::sessionEventTap, SessionEventStream::headInsertEventTap,
                                  SessionEventStream::tapOptionGrabKeyboard, 0x1C00,
                                  [](quint32, const SessionEvent &event) { return std::optional(event); }));

    // ⌥ down, Tab, ⌥ up: the keys as the switcher's machine reads them.
    g_display->xdotool({QStringLiteral("keydown"), QStringLiteral("alt")});
    g_display->xdotool({QStringLiteral("key"), QStringLiteral("Tab")});
    g_display->xdotool({QStringLiteral("keyup"), QStringLiteral("alt")});
    ASSERT_TRUE(waitUntil([&heard] { return heard.size() >= 4; }));
    EXPECT_EQ(heard[0].type, SessionEvent::flagsChanged);
    EXPECT_EQ(heard[0].integerValue(SessionEvent::keyboardEventKeycode), 58);
    EXPECT_TRUE(heard[0].flags & SessionEvent::maskAlternate);
    EXPECT_EQ(heard[1].type, SessionEvent::keyDown);
    EXPECT_EQ(heard[1].integerValue(SessionEvent::keyboardEventKeycode), 48);
    EXPECT_TRUE(heard[1].flags & SessionEvent::maskAlternate);
    EXPECT_EQ(heard[2].type, SessionEvent::keyUp);
    EXPECT_EQ(heard[3].type, SessionEvent::flagsChanged);
    EXPECT_FALSE(heard[3].flags & SessionEvent::maskAlternate);

    tap->enable(false);
    tap->invalidate();
    EXPECT_FALSE(session->keyboardGrabHeld());
    EXPECT_TRUE(other.grabKeyboard());
    // Someone else holds it: the tap is refused at once, so the switcher can commit straight away.
    EXPECT_FALSE(stream.createTap(SessionEventStream::sessionEventTap, SessionEventStream::headInsertEventTap,
                                  SessionEventStream::tapOptionGrabKeyboard, 0x1C00,
                                  [](quint32, const SessionEvent &event) { return std::optional(event); }));
    other.ungrabKeyboard();
}

// Another client holding the keyboard for a moment (a menu, a screenshot tool) does not cost the
// switcher its grab: it asks again for a little while.
TEST_F(X11KeysTest, AKeyboardHeldAMomentByAnotherClientIsStillTaken)
{
    OtherClient other;
    ASSERT_TRUE(other.grabKeyboard());
    std::thread letGo([&other] {
        std::this_thread::sleep_for(std::chrono::milliseconds(8));
        other.ungrabKeyboard();
    });
    QList<SessionEvent> heard;
    auto tap = grabbingTap(heard);
    letGo.join();
    ASSERT_TRUE(tap);
    EXPECT_TRUE(session->keyboardGrabHeld());
    tap->enable(false);
    tap->invalidate();
    EXPECT_FALSE(session->keyboardGrabHeld());
}

TEST_F(X11KeysTest, WatchdogLetsTheKeyboardGoAndTheHolderHearsEscape)
{
    session->setWatchdogSeconds(0.3);
    QList<SessionEvent> heard;
    std::shared_ptr<EventTap> tap = grabbingTap(heard);
    ASSERT_TRUE(tap);
    tap->setScheduled(true);
    EXPECT_TRUE(waitUntil([&heard] { return !heard.isEmpty(); }));
    session->setWatchdogSeconds(10);
    ASSERT_FALSE(heard.isEmpty());
    EXPECT_EQ(heard[0].type, SessionEvent::keyDown);
    EXPECT_EQ(heard[0].integerValue(SessionEvent::keyboardEventKeycode), 53);
    EXPECT_FALSE(tap->isEnabled());
    OtherClient other;
    EXPECT_TRUE(other.grabKeyboard());
    other.ungrabKeyboard();
    tap->invalidate();
}

TEST_F(X11KeysTest, AGrabTheServerEndsSwitchesTheHolderOffWithEscape)
{
    // The server's grab-break key (⌃⌥ keypad /) ends every grab, ours with it: the keyboard's focus
    // goes back to the windows while the holder still thinks it has it.
    ASSERT_EQ(g_display->run(QStringLiteral("setxkbmap"),
                             {QStringLiteral("us"), QStringLiteral("-option"), QStringLiteral("grab:break_actions")}),
              0);
    struct Restore
    {
        ~Restore() { g_display->run(QStringLiteral("setxkbmap"), {QStringLiteral("-option"), QString(), QStringLiteral("us")}); }
    } restore;
    QList<SessionEvent> heard;
    std::shared_ptr<EventTap> tap = grabbingTap(heard);
    ASSERT_TRUE(tap);
    tap->setScheduled(true);
    // Let go and taken again at once: the focus change of our own release is no lost grab.
    tap->enable(false);
    tap->enable(true);
    session->flagsState(0); // a round trip: whatever the release made has arrived
    waitUntil([] { return false; }, 50);
    EXPECT_TRUE(tap->isEnabled());
    EXPECT_TRUE(session->keyboardGrabHeld());
    EXPECT_TRUE(heard.isEmpty());

    const auto heardEscape = [&heard] {
        return std::any_of(heard.begin(), heard.end(), [](const SessionEvent &e) {
            return e.type == SessionEvent::keyDown && e.integerValue(SessionEvent::keyboardEventKeycode) == 53;
        });
    };
    g_display->xdotool({QStringLiteral("key"), QStringLiteral("ctrl+alt+KP_Divide")});
    // Well before the ten-second watchdog.
    EXPECT_TRUE(waitUntil(heardEscape, 5000));
    EXPECT_FALSE(tap->isEnabled());
    EXPECT_FALSE(session->keyboardGrabHeld());
    OtherClient other;
    EXPECT_TRUE(other.grabKeyboard());
    other.ungrabKeyboard();
    // A new holder may take it again.
    tap->invalidate();
    tap.reset();
    auto next = session->createTap(SessionEventStream::sessionEventTap, SessionEventStream::headInsertEventTap,
                                   SessionEventStream::tapOptionGrabKeyboard, 0x1C00,
                                   [](quint32, const SessionEvent &) -> std::optional<SessionEvent> { return std::nullopt; });
    ASSERT_TRUE(next);
    EXPECT_TRUE(session->keyboardGrabHeld());
    next->invalidate();
    EXPECT_FALSE(session->keyboardGrabHeld());
}

TEST_F(X11KeysTest, MonitorsHearRawKeysButtonsAndDrags)
{
    QList<SessionEvent> heard;
    auto monitor = session->addGlobalMonitor(
        SessionEventStream::maskBit(SessionEvent::keyDown) | SessionEventStream::maskBit(SessionEvent::flagsChanged) |
            SessionEventStream::maskBit(SessionEvent::leftMouseDown) |
            SessionEventStream::maskBit(SessionEvent::leftMouseDragged) |
            SessionEventStream::maskBit(SessionEvent::leftMouseUp) | SessionEventStream::maskBit(SessionEvent::scrollWheel),
        [&heard](const SessionEvent &event) { heard.append(event); });
    ASSERT_TRUE(monitor);
    const auto types = [&heard] {
        QList<quint32> list;
        for (const SessionEvent &e : heard)
            if (list.isEmpty() || list.last() != e.type)
                list.append(e.type);
        return list;
    };
    const QList<quint32> drag = {SessionEvent::leftMouseDown, SessionEvent::leftMouseDragged, SessionEvent::leftMouseUp};
    // A moved pointer (raw motion) and a warped one (none: xdotool's absolute move) both drag.
    const QStringList moves[] = {
        {QStringLiteral("mousemove_relative"), QStringLiteral("--"), QStringLiteral("-290"), QStringLiteral("0")},
        {QStringLiteral("mousemove"), QStringLiteral("5"), QStringLiteral("300")},
    };
    for (const QStringList &move : moves) {
        heard.clear();
        g_display->xdotool({QStringLiteral("mousemove"), QStringLiteral("300"), QStringLiteral("300")});
        g_display->xdotool({QStringLiteral("mousedown"), QStringLiteral("1")});
        // As a person drags: the press is seen before the pointer moves.
        EXPECT_TRUE(waitUntil([&] { return types().contains(SessionEvent::leftMouseDown); }));
        g_display->xdotool(move);
        g_display->xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
        EXPECT_TRUE(waitUntil([&] { return types() == drag; })) << move.join(u' ').toStdString();
    }
    // A click without a move is no drag.
    heard.clear();
    g_display->xdotool({QStringLiteral("click"), QStringLiteral("1")});
    EXPECT_TRUE(waitUntil([&] { return types().contains(SessionEvent::leftMouseUp); }));
    EXPECT_EQ(types(), (QList<quint32>{SessionEvent::leftMouseDown, SessionEvent::leftMouseUp}));

    heard.clear();
    g_display->xdotool({QStringLiteral("click"), QStringLiteral("5")});
    g_display->xdotool({QStringLiteral("key"), QStringLiteral("ctrl+x")});
    ASSERT_TRUE(waitUntil([&] { return types().contains(SessionEvent::keyDown); }));
    EXPECT_EQ(types(), (QList<quint32>{SessionEvent::scrollWheel, SessionEvent::flagsChanged, SessionEvent::keyDown,
                                       SessionEvent::flagsChanged}));
    EXPECT_EQ(heard[0].integerValue(SessionEvent::scrollWheelEventDeltaAxis1), -1); // down
    EXPECT_TRUE(heard[1].flags & SessionEvent::maskControl);
    EXPECT_EQ(heard[2].integerValue(SessionEvent::keyboardEventKeycode), 7);
    EXPECT_TRUE(heard[2].flags & SessionEvent::maskControl);
    EXPECT_FALSE(heard.last().flags & SessionEvent::maskControl);

    EXPECT_LT(session->secondsSinceLastEventType(0, SessionEvent::keyDown), 30.0);
    EXPECT_LT(session->secondsSinceLastEventType(0, SessionEvent::leftMouseUp), 30.0);
    EXPECT_GT(session->secondsSinceLastEventType(0, SessionEvent::rightMouseDown), 1e8);
    monitor->remove();
    // Taps that rewrite other programs' events stay on the simulated stream.
    auto rewriting = session->createTap(SessionEventStream::sessionEventTap, SessionEventStream::headInsertEventTap,
                                        SessionEventStream::tapOptionDefault, 0x1C00,
                                        [](quint32, const SessionEvent &event) { return std::optional(event); });
    ASSERT_TRUE(rewriting);
    rewriting->invalidate();
}

TEST_F(X11KeysTest, PostedKeystrokesAreTypedThroughXTest)
{
    OtherClient judge;
    ASSERT_TRUE(judge.grabKeyboard());
    KeystrokePoster::reset();
    ASSERT_TRUE(KeystrokePoster::post(0, 8, KeystrokePoster::flagControl | KeystrokePoster::flagShift, true)); // ⌃⇧C
    ASSERT_TRUE(KeystrokePoster::post(0, 8, KeystrokePoster::flagControl | KeystrokePoster::flagShift, false));
    const quint8 c = *input->xKeyCode(8);
    std::optional<std::tuple<quint8, quint8, quint16>> key;
    // The modifiers come first; the C press carries them.
    while ((key = judge.nextKey()) && !(std::get<0>(*key) == XCB_KEY_PRESS && std::get<1>(*key) == c)) {
    }
    ASSERT_TRUE(key);
    EXPECT_EQ(std::get<2>(*key) & (XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_SHIFT), XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_SHIFT);
    judge.ungrabKeyboard();
    EXPECT_EQ(KeystrokePoster::posted().size(), 2);
    // Everything let go: no modifier stays down.
    EXPECT_TRUE(waitUntil([this] { return session->flagsState(0) == 0; }));
}

} // namespace
