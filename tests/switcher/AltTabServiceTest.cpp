#include "../support/TempHome.h"
#include "switcher/AltTabPrefs.h"

#include "app/HotKeys.h"
#include "app/ShortcutStore.h"
#include "platform/Defaults.h"
#include "platform/Dispatch.h"
#include "platform/KeyCodes.h"
#include "platform/sim/SimDesktop.h"
#include "platform/sim/SimEventTaps.h"
#include "platform/sim/SimHotKeyRegistrar.h"
#include "switcher/AltTabPanel.h"
#include "switcher/AltTabPreviews.h"
#include "switcher/AltTabService.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr quint64 svcOption = SessionEvent::maskAlternate;
constexpr quint64 svcShift = SessionEvent::maskShift;

SimDesktop::Window svcWindow(quint32 number, qint32 pid, const QString &title)
{
    SimDesktop::Window w;
    w.number = number;
    w.pid = pid;
    w.frame = QRectF(100, 100, 800, 600);
    w.title = title;
    return w;
}

} // namespace

// Editor (two windows), Viewer and Mail; the Editor's "Rapor" has the focus.
class AltTabServiceTest : public TempHomeTest
{
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        Dispatch::setMain(&clock);
        sim.setOwnPid(42);
        sim.addScreen(QRectF(0, 0, 1440, 900), QRectF(0, 0, 1440, 875));
        sim.setMouseLocation(QPointF(700, 400));
        for (const auto &[pid, name] : {std::pair{500, "Editor"}, {600, "Viewer"}, {700, "Mail"}}) {
            SimDesktop::App app;
            app.pid = pid;
            app.name = QString::fromLatin1(name);
            app.bundleID = QStringLiteral("com.example.") + QString::fromLatin1(name).toLower();
            sim.addApp(app);
        }
        rapor = sim.addWindow(svcWindow(11, 500, QStringLiteral("Rapor")));
        sim.addWindow(svcWindow(21, 600, QStringLiteral("Resim")));
        sim.addWindow(svcWindow(12, 500, QStringLiteral("Taslak")));
        sim.addWindow(svcWindow(31, 700, QStringLiteral("Gelen kutusu")));
        sim.focusWindow(rapor);
        sim.setFrontmost(500);

        defaults = std::make_unique<Defaults>(QStringLiteral("test.switcher"));
        hotKeys = std::make_unique<HotKeys>(registrar);
        shortcuts = std::make_unique<ShortcutStore>(*defaults, *hotKeys);
        shortcuts->setModuleQuery([](const QString &) { return true; });
        shortcuts->setApplyHook([] {});
        previews = std::make_unique<AltTabPreviews>(sim);
        panel = std::make_unique<AltTabPanel>(sim);
    }
    void TearDown() override
    {
        service.reset();
        Dispatch::setMain(nullptr);
        TempHomeTest::TearDown();
    }

    AltTabService &make()
    {
        AltTabService::Environment env{.events = taps,
                                       .shortcuts = *shortcuts,
                                       .hotKeys = *hotKeys,
                                       .panel = *panel,
                                       .previews = *previews,
                                       .defaults = *defaults};
        env.applyAppState = [this] {
            ++appStateApplies;
            if (service)
                service->apply(true, unavailable);
        };
        env.isTrusted = [this] { return trusted; };
        service = std::make_unique<AltTabService>(sim, env);
        return *service;
    }
    AltTabService &started()
    {
        make().apply(true, unavailable);
        return *service;
    }
    // The user presses a hot key; its handler runs on the next turn of the main queue.
    void press(quint32 keyCode, quint32 carbonModifiers)
    {
        registrar.simulatePress(keyCode, carbonModifiers);
        clock.runPending();
    }
    QList<quint32> sessionIDs() const
    {
        QList<quint32> ids;
        if (service->session()) {
            for (const AltTabEntry &e : service->session()->entries())
                ids.append(e.window.id);
        }
        return ids;
    }
    bool panelVisible() const { return panel->surface() && panel->surface()->isVisible(); }
    bool raised(quint32 id) const { return sim.actionLog().contains(QStringLiteral("raise %1").arg(id)); }

    Dispatch::ManualScheduler clock;
    SimDesktop sim;
    SimEventTaps taps;
    SimHotKeyRegistrar registrar;
    std::unique_ptr<Defaults> defaults;
    std::unique_ptr<HotKeys> hotKeys;
    std::unique_ptr<ShortcutStore> shortcuts;
    std::unique_ptr<AltTabPreviews> previews;
    std::unique_ptr<AltTabPanel> panel;
    std::unique_ptr<AltTabService> service;
    QSet<QString> unavailable;
    bool trusted = true;
    int appStateApplies = 0;
    quint64 rapor = 0;
};

TEST_F(AltTabServiceTest, HoldTabTwiceReleaseRaisesAndMovesToFront)
{
    AltTabService &s = started();
    EXPECT_TRUE(s.running());
    EXPECT_EQ(s.mru().ids, QList<quint32>{11}); // seeded by the focus tracker
    EXPECT_TRUE(hotKeys->isRegistered(50));
    EXPECT_TRUE(hotKeys->isRegistered(51));
    EXPECT_TRUE(hotKeys->isRegistered(52));
    EXPECT_FALSE(hotKeys->isRegistered(54));

    taps.setFlags(svcOption);
    press(48, Shortcut::optionMask);
    EXPECT_EQ(sessionIDs(), (QList<quint32>{11, 21, 12, 31}));
    EXPECT_EQ(s.session()->selected(), 1);
    EXPECT_TRUE(s.hasTap());
    EXPECT_FALSE(panelVisible());
    clock.advance(0.069);
    EXPECT_FALSE(panelVisible());
    clock.advance(0.002);
    EXPECT_TRUE(panelVisible());
    EXPECT_EQ(panel->session(), s.session());

    EXPECT_FALSE(taps.keyDown(KeyCode::tab, svcOption)); // swallowed
    EXPECT_TRUE(taps.keyUp(KeyCode::tab, svcOption)); // key-ups pass
    EXPECT_FALSE(taps.keyDown(KeyCode::tab, svcOption));
    EXPECT_EQ(s.session()->selected(), 3);
    sim.clearActionLog();

    EXPECT_TRUE(taps.flagsChanged(0)); // the release passes through
    EXPECT_FALSE(s.session());
    EXPECT_FALSE(s.hasTap());
    EXPECT_EQ(taps.liveTaps(), 0);
    EXPECT_TRUE(raised(31));
    EXPECT_TRUE(sim.actionLog().contains(QStringLiteral("activate 700 0")));
    EXPECT_EQ(s.mru().ids.front(), 31u);
    EXPECT_EQ(sim.frontmostApplicationPid(), 700);

    // The panel fades out for 0.14 s, then leaves the screen.
    EXPECT_TRUE(panelVisible());
    EXPECT_EQ(panel->motion()->phase(), AltTabMotionState::Phase::closingCommit);
    clock.advance(0.15);
    EXPECT_FALSE(panelVisible());
    EXPECT_FALSE(panel->motion());
}

TEST_F(AltTabServiceTest, QuickPressAndReleaseSwitchesWithoutPanelOrTap)
{
    AltTabService &s = started();
    taps.setFlags(0);
    press(48, Shortcut::optionMask);
    EXPECT_TRUE(raised(21));
    EXPECT_EQ(taps.tapsCreated(), 0);
    EXPECT_FALSE(s.session());
    clock.advance(1);
    EXPECT_FALSE(panel->surface()); // never shown
    EXPECT_EQ(s.mru().ids.mid(0, 2), (QList<quint32>{21, 11}));

    // The switch back goes to the window used before.
    sim.clearActionLog();
    press(48, Shortcut::optionMask);
    EXPECT_TRUE(raised(11));
}

TEST_F(AltTabServiceTest, ReleaseBeforeThePanelAppearsAndEscape)
{
    AltTabService &s = started();
    taps.setFlags(svcOption);
    press(48, Shortcut::optionMask);
    clock.advance(0.03);
    taps.flagsChanged(0);
    EXPECT_TRUE(raised(21));
    clock.advance(1);
    EXPECT_FALSE(panel->surface());

    sim.clearActionLog();
    taps.setFlags(svcOption);
    press(48, Shortcut::optionMask);
    EXPECT_FALSE(taps.keyDown(KeyCode::escape, svcOption));
    EXPECT_FALSE(s.session());
    clock.advance(1);
    EXPECT_FALSE(panel->surface());
    EXPECT_FALSE(sim.actionLog().join(u' ').contains(QStringLiteral("raise")));
    EXPECT_TRUE(taps.keyDown(KeyCode::escape, svcOption)); // the tap is gone: keys reach the application again
}

TEST_F(AltTabServiceTest, FirstNavigationKeyShowsThePanelAtOnce)
{
    AltTabService &s = started();
    taps.setFlags(svcOption);
    press(48, Shortcut::optionMask);
    taps.keyDown(KeyCode::right, svcOption);
    EXPECT_TRUE(panelVisible());
    EXPECT_FALSE(s.showPending());
    EXPECT_EQ(s.session()->selected(), 2);
    EXPECT_EQ(s.session()->columns, 4);

    // A click on a card selects it and commits.
    s.session()->onClick(3);
    EXPECT_TRUE(raised(31));
    EXPECT_FALSE(s.session());
}

TEST_F(AltTabServiceTest, ReverseHotKeyAndShiftTab)
{
    AltTabService &s = started();
    taps.setFlags(svcOption | svcShift);
    press(48, Shortcut::optionMask | Shortcut::shiftMask);
    ASSERT_TRUE(s.session());
    EXPECT_EQ(s.session()->selected(), 3);
    EXPECT_EQ(s.machine()->hold, Shortcut::optionMask);
    taps.keyDown(KeyCode::tab, svcOption | svcShift);
    EXPECT_EQ(s.session()->selected(), 2);
    taps.flagsChanged(svcShift); // Option let go while Shift is still down
    EXPECT_TRUE(raised(12));

    // A shortcut that holds Shift itself has no reverse variant.
    shortcuts->set(Shortcut(KeyCode::tab, Shortcut::optionMask | Shortcut::shiftMask), QStringLiteral("alttab.all"));
    unavailable.clear();
    s.apply(true, unavailable);
    EXPECT_TRUE(unavailable.isEmpty()); // not refused because our own Shift variant held the keys
    EXPECT_TRUE(hotKeys->isRegistered(50));
    EXPECT_FALSE(hotKeys->isRegistered(52));
}

TEST_F(AltTabServiceTest, QuitAndCloseFromThePanel)
{
    AltTabService &s = started();
    taps.setFlags(svcOption);
    press(48, Shortcut::optionMask);
    clock.advance(0.07);
    taps.keyDown(KeyCode::tab, svcOption); // 12, an Editor window
    EXPECT_FALSE(taps.keyDown(KeyCode::q, svcOption));
    EXPECT_FALSE(sim.app(500));
    EXPECT_EQ(sessionIDs(), (QList<quint32>{21, 31}));
    EXPECT_EQ(s.session()->selected(), 1);

    sim.window(*sim.handleOfNumber(31))->hasCloseButton = false;
    EXPECT_FALSE(taps.keyDown(KeyCode::w, svcOption));
    EXPECT_EQ(sim.beepCount(), 1);
    EXPECT_EQ(sessionIDs(), (QList<quint32>{21, 31}));

    s.session()->setSelected(0);
    taps.keyDown(KeyCode::w, svcOption);
    EXPECT_FALSE(sim.handleOfNumber(21));
    EXPECT_EQ(sessionIDs(), QList<quint32>{31});
    EXPECT_FALSE(s.mru().ids.contains(21));
    EXPECT_EQ(sim.beepCount(), 1);

    // Quitting the application of the last card ends the session without raising anything.
    sim.clearActionLog();
    taps.keyDown(KeyCode::q, svcOption);
    EXPECT_FALSE(s.session());
    EXPECT_FALSE(sim.actionLog().join(u' ').contains(QStringLiteral("raise")));
    EXPECT_EQ(panel->motion()->phase(), AltTabMotionState::Phase::closingCancel);
}

TEST_F(AltTabServiceTest, SameApplicationShortcut)
{
    AltTabService &s = started();
    taps.setFlags(svcOption);
    press(50, Shortcut::optionMask);
    EXPECT_EQ(sessionIDs(), (QList<quint32>{11, 12}));
    EXPECT_EQ(s.machine()->trigger, 50u);
    taps.keyDown(KeyCode::grave, svcOption);
    EXPECT_EQ(s.session()->selected(), 0);
}

TEST_F(AltTabServiceTest, TapSwitchedOffByTimeoutComesBack)
{
    AltTabService &s = started();
    taps.setFlags(svcOption);
    press(48, Shortcut::optionMask);
    taps.disableAllByTimeout();
    EXPECT_FALSE(taps.keyDown(KeyCode::tab, svcOption));
    EXPECT_EQ(s.session()->selected(), 2);
}

TEST_F(AltTabServiceTest, TapThatCannotBeCreatedCommitsAtOnce)
{
    started();
    taps.setTapCreationFails(true);
    taps.setFlags(svcOption);
    press(48, Shortcut::optionMask);
    EXPECT_TRUE(raised(21));
    EXPECT_FALSE(service->session());
}

TEST_F(AltTabServiceTest, HotKeysIgnoredWhileOpenOrOff)
{
    AltTabService &s = started();
    taps.setFlags(svcOption);
    press(48, Shortcut::optionMask);
    const auto first = s.session();
    press(48, Shortcut::optionMask);
    EXPECT_EQ(s.session(), first);
    EXPECT_EQ(taps.tapsCreated(), 1);
    taps.keyDown(KeyCode::escape, svcOption);

    s.apply(false, unavailable);
    EXPECT_FALSE(s.running());
    EXPECT_FALSE(hotKeys->isRegistered(50));
    EXPECT_FALSE(hotKeys->isRegistered(52));
    EXPECT_TRUE(s.mru().ids.isEmpty());
    s.open(AltTabMode::allWindows, Shortcut(KeyCode::tab, Shortcut::optionMask), false);
    EXPECT_FALSE(s.session());
}

TEST_F(AltTabServiceTest, NoTrustKeepsItOffAndRefusedKeysAreReported)
{
    trusted = false;
    AltTabService &s = started();
    EXPECT_FALSE(s.running());
    EXPECT_FALSE(hotKeys->isRegistered(50));
    EXPECT_FALSE(s.tracker().running());

    trusted = true;
    registrar.takeByOtherApplication(48, Shortcut::optionMask);
    unavailable.clear();
    s.apply(true, unavailable);
    EXPECT_TRUE(s.running());
    EXPECT_EQ(unavailable, QSet<QString>{QStringLiteral("alttab.all")});
}

TEST_F(AltTabServiceTest, CommandTabTakeoverSwitchesSystemKeysOffAndBack)
{
    AltTabService &s = started();
    AltTabOptions options = s.options();
    options.takeOverCommandTab = true;
    s.setOptions(options);
    EXPECT_EQ(appStateApplies, 1);
    EXPECT_TRUE(s.commandTabDisabled());
    EXPECT_FALSE(sim.isSymbolicHotKeyEnabled(1));
    EXPECT_FALSE(sim.isSymbolicHotKeyEnabled(2));
    EXPECT_TRUE(hotKeys->isRegistered(54));
    EXPECT_TRUE(hotKeys->isRegistered(55));

    taps.setFlags(SessionEvent::maskCommand);
    press(48, Shortcut::commandMask);
    ASSERT_TRUE(s.session());
    EXPECT_EQ(s.machine()->hold, Shortcut::commandMask);
    taps.flagsChanged(0);
    EXPECT_TRUE(raised(21));

    options.takeOverCommandTab = false;
    s.setOptions(options);
    EXPECT_EQ(appStateApplies, 2);
    EXPECT_TRUE(sim.isSymbolicHotKeyEnabled(1));
    EXPECT_TRUE(sim.isSymbolicHotKeyEnabled(2));
    EXPECT_FALSE(hotKeys->isRegistered(54));

    // The module switched off, and the program going away, both give the keys back.
    options.takeOverCommandTab = true;
    s.setOptions(options);
    s.apply(false, unavailable);
    EXPECT_TRUE(sim.isSymbolicHotKeyEnabled(1));
    s.apply(true, unavailable);
    EXPECT_FALSE(sim.isSymbolicHotKeyEnabled(1));
    service.reset();
    EXPECT_TRUE(sim.isSymbolicHotKeyEnabled(1));
    EXPECT_TRUE(sim.isSymbolicHotKeyEnabled(2));
}

TEST_F(AltTabServiceTest, OptionsAreStoredAndOnlyPreviewSizeClearsTheCache)
{
    defaults->setValue(AltTabPrefs::options.name(), QByteArray("{\"iconsOnly\":true,\"screenScope\":\"nope\"}"));
    AltTabService &s = make();
    EXPECT_EQ(s.options(), AltTabOptions());
    EXPECT_EQ(defaults->value(AltTabPrefs::options.name()).toByteArray(),
              QByteArray("{\"iconsOnly\":true,\"screenScope\":\"nope\"}")); // kept until the next write

    // Fill the cache with one capture.
    AltTabWindow w;
    w.id = 11;
    w.pid = 500;
    previews->request(w, 416, 260, [](const QImage &) {});
    clock.runPending();
    clock.runPending();
    ASSERT_FALSE(previews->cached(11).isNull());

    s.excludeApp(QStringLiteral("com.example.mail"));
    s.excludeApp(QStringLiteral("com.example.mail"));
    EXPECT_EQ(s.options().excluded, QStringList{QStringLiteral("com.example.mail")});
    EXPECT_EQ(AltTabOptions::decode(defaults->value(AltTabPrefs::options.name()).toByteArray()), s.options());
    EXPECT_FALSE(previews->cached(11).isNull());

    AltTabOptions larger = s.options();
    larger.previewSize = AltTabPreviewSize::large;
    s.setOptions(larger);
    EXPECT_TRUE(previews->cached(11).isNull());
    s.includeApp(QStringLiteral("com.example.mail"));
    EXPECT_TRUE(s.options().excluded.isEmpty());
    EXPECT_EQ(appStateApplies, 0);

    // A fresh service reads what was written.
    Defaults reread(QStringLiteral("test.switcher"));
    EXPECT_EQ(AltTabOptions::decode(reread.value(AltTabPrefs::options.name()).toByteArray()).previewSize,
              AltTabPreviewSize::large);

    // Excluded windows are not offered.
    s.excludeApp(QStringLiteral("com.example.viewer"));
    s.apply(true, unavailable);
    taps.setFlags(svcOption);
    press(48, Shortcut::optionMask);
    EXPECT_EQ(sessionIDs(), (QList<quint32>{11, 12, 31}));
}

// The program's own window in front is no card: the window used before it is the first card,
// and the one a press and release goes back to.
TEST_F(AltTabServiceTest, InFrontOfTheProgramsOwnWindowTheFirstCardIsChosen)
{
    SimDesktop::App own;
    own.pid = 42;
    own.name = QStringLiteral("Tessaran");
    sim.addApp(own);
    const quint64 main = sim.addWindow(svcWindow(99, 42, QStringLiteral("Tessaran")));
    sim.focusWindow(main);
    sim.setFrontmost(42);
    AltTabService &s = started();

    taps.setFlags(svcOption);
    press(48, Shortcut::optionMask);
    ASSERT_TRUE(s.session());
    EXPECT_FALSE(sessionIDs().contains(99));
    EXPECT_EQ(s.session()->selected(), 0);
    const quint32 first = sessionIDs().value(0);
    taps.flagsChanged(0);
    EXPECT_TRUE(raised(first));

    // Shift: the last card, as always.
    sim.setFrontmost(42);
    taps.setFlags(svcOption | svcShift);
    press(48, Shortcut::optionMask | Shortcut::shiftMask);
    ASSERT_TRUE(s.session());
    EXPECT_EQ(s.session()->selected(), int(sessionIDs().size()) - 1);
}
