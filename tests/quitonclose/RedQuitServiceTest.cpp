#include "quitonclose/RedQuitPrefs.h"
#include "quitonclose/RedQuitService.h"

#include "../support/SimApps.h"
#include "../support/TempHome.h"
#include "platform/Defaults.h"
#include "platform/Dispatch.h"
#include "platform/sim/SimDesktop.h"
#include "platform/sim/SimEventTaps.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

constexpr qint32 kQuitOwnPid = 42;
constexpr qint32 kQuitEditorPid = 500;

SimDesktop::Window quitWindow(qint32 pid, const QString &subrole = QStringLiteral("AXStandardWindow"))
{
    SimDesktop::Window w;
    w.pid = pid;
    w.frame = QRectF(100, 100, 600, 400);
    w.subrole = subrole;
    return w;
}

TEST(CloseCauseTest, MouseThenKeyboardWithinOneAndAHalfSeconds)
{
    struct Case
    {
        double mouse;
        double key;
        CloseCause cause;
    };
    const Case cases[] = {
        {0.3, 0.3, CloseCause::mouse},   {0.3, 0.1, CloseCause::keyboard}, {2.0, 1.0, CloseCause::keyboard},
        {1.5, 1.6, CloseCause::unknown}, {0.1, 0.3, CloseCause::mouse},    {1.49, 5, CloseCause::mouse},
        {9, 1.5, CloseCause::unknown},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CloseCauses::from(c.mouse, c.key), c.cause) << c.mouse << " " << c.key;
}

TEST(RedQuitPolicyTest, DecisionOrder)
{
    RedQuitPolicy policy;
    policy.exceptions = {QStringLiteral("com.example.keep")};
    const std::optional<QString> editor = QStringLiteral("com.example.editor");
    for (CloseCause cause : {CloseCause::mouse, CloseCause::keyboard, CloseCause::unknown})
        EXPECT_TRUE(policy.shouldQuit(editor, 0, cause));
    EXPECT_FALSE(policy.shouldQuit(editor, 1, CloseCause::mouse));
    EXPECT_FALSE(policy.shouldQuit(QStringLiteral("com.apple.finder"), 0, CloseCause::mouse));
    EXPECT_FALSE(policy.shouldQuit(QStringLiteral("com.example.keep"), 0, CloseCause::mouse));
    EXPECT_TRUE(policy.shouldQuit(std::nullopt, 0, CloseCause::mouse));
    policy.trigger = RedQuitTrigger::closeButtonOnly;
    EXPECT_TRUE(policy.shouldQuit(editor, 0, CloseCause::mouse));
    EXPECT_FALSE(policy.shouldQuit(editor, 0, CloseCause::keyboard));
    EXPECT_FALSE(policy.shouldQuit(std::nullopt, 0, CloseCause::unknown));
}

} // namespace

// Editor (two standard windows), Finder, a menu-bar agent and this program.
class RedQuitServiceTest : public TempHomeTest
{
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        Dispatch::setMain(&clock);
        sim.setOwnPid(kQuitOwnPid);
        taps.setOwnPid(kQuitOwnPid);
        addApp(kQuitOwnPid, QStringLiteral("Tessaran"), QStringLiteral("com.zelvantoria.quorrendel"));
        addApp(kQuitEditorPid, QStringLiteral("Editor"), QStringLiteral("com.example.editor"));
        addApp(600, QStringLiteral("Finder"), QStringLiteral("com.apple.finder"));
        addApp(700, QStringLiteral("Agent"), QStringLiteral("com.example.agent"),
               ActivationPolicy::Accessory);
        first = sim.addWindow(quitWindow(kQuitEditorPid));
        second = sim.addWindow(quitWindow(kQuitEditorPid));
        sim.addWindow(quitWindow(600));
        defaults = std::make_unique<Defaults>(QStringLiteral("test.redquit"));
    }
    void TearDown() override
    {
        service.reset();
        Dispatch::setMain(nullptr);
        TempHomeTest::TearDown();
    }

    void addApp(qint32 pid, const QString &name, const std::optional<QString> &bundleID,
                ActivationPolicy policy = ActivationPolicy::Regular)
    {
        sim.addApp(simApp(pid, name, bundleID, policy));
    }

    RedQuitService::Environment plainEnvironment()
    {
        RedQuitService::Environment env;
        env.isTrusted = [] { return true; };
        return env;
    }
    RedQuitService &make(bool dryRun = false)
    {
        RedQuitService::Environment env;
        env.isTrusted = [this] { return trusted; };
        env.dryRun = dryRun;
        env.writeError = [this](const QByteArray &line) { errors += line; };
        service = std::make_unique<RedQuitService>(sim, taps, *defaults, env);
        service->setEnabled(true);
        return *service;
    }

    // Closes a window with the close button (mouse-up just before).
    void closeByMouse(quint64 handle)
    {
        taps.leftMouseUp(kQuitEditorPid);
        clock.advance(0.05);
        sim.closeWindow(handle);
    }
    void closeByKeyboard(quint64 handle)
    {
        taps.keyDown(13, SessionEvent::maskCommand);
        clock.advance(0.05);
        sim.closeWindow(handle);
    }
    bool editorRunning() { return sim.app(kQuitEditorPid) != nullptr; }

    Dispatch::ManualScheduler clock;
    SimDesktop sim;
    SimEventTaps taps;
    std::unique_ptr<Defaults> defaults;
    std::unique_ptr<RedQuitService> service;
    quint64 first = 0;
    quint64 second = 0;
    bool trusted = true;
    QByteArray errors;
};

TEST_F(RedQuitServiceTest, WatchesRegularOtherApplicationsOnly)
{
    RedQuitService &quit = make();
    ASSERT_TRUE(quit.running());
    ASSERT_EQ(quit.watchers().size(), 1u);
    EXPECT_EQ(quit.watchers().begin()->first, kQuitEditorPid);
    EXPECT_EQ(quit.watchers().begin()->second->windows().size(), 2);

    addApp(800, QStringLiteral("Late"), std::nullopt);
    SimDesktop::App late = *sim.app(800);
    sim.quitApp(800);
    sim.launchApp(late);
    EXPECT_EQ(quit.watchers().count(800), 1u);
    sim.quitApp(800);
    EXPECT_EQ(quit.watchers().count(800), 0u);

    SimDesktop::App broken;
    broken.pid = 900;
    broken.observerCreationFails = true;
    sim.launchApp(broken);
    EXPECT_EQ(quit.watchers().count(900), 0u);
}

TEST_F(RedQuitServiceTest, TheLastWindowClosedQuitsHalfASecondLater)
{
    RedQuitService &quit = make();
    closeByMouse(first);
    clock.advance(1);
    EXPECT_TRUE(editorRunning()); // one standard window is left
    closeByMouse(second);
    clock.advance(0.4);
    EXPECT_TRUE(editorRunning());
    clock.advance(0.2);
    EXPECT_FALSE(editorRunning());
    EXPECT_EQ(quit.lastAction(), QStringLiteral("Editor son penceresi kapanınca çıkarıldı"));
    EXPECT_TRUE(quit.watchers().empty());
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(RedQuitServiceTest, TwoClosesCloseTogetherGiveOneCheckWithTheSecondCause)
{
    RedQuitService &quit = make(true);
    quit.setTrigger(RedQuitTrigger::closeButtonOnly);
    // The only window besides the two is a sheet: not tracked, not counted.
    sim.addWindow(quitWindow(kQuitEditorPid, QStringLiteral("AXDialog")));
    closeByMouse(first);
    clock.advance(0.15);
    closeByKeyboard(second);
    clock.advance(1);
    EXPECT_TRUE(errors.isEmpty()); // by the keyboard: spared under "close button only"
    EXPECT_EQ(quit.lastAction(), std::nullopt);

    quit.setTrigger(RedQuitTrigger::closeButtonAndShortcut);
    const quint64 third = sim.openWindow(quitWindow(kQuitEditorPid));
    const quint64 fourth = sim.openWindow(quitWindow(kQuitEditorPid));
    closeByKeyboard(third);
    clock.advance(0.15);
    closeByMouse(fourth);
    clock.advance(1);
    EXPECT_EQ(errors, QByteArray("redquit (kuru): Editor çıkarılırdı\n"));
    EXPECT_TRUE(editorRunning()); // dry run: nothing quits
    EXPECT_EQ(quit.lastAction(), QStringLiteral("Editor son penceresi kapanınca çıkarıldı"));
}

TEST_F(RedQuitServiceTest, AWindowCreatedMeanwhileCancelsTheCheck)
{
    RedQuitService &quit = make();
    closeByMouse(first);
    closeByMouse(second);
    clock.advance(0.3);
    const quint64 dialog = sim.openWindow(quitWindow(kQuitEditorPid, QStringLiteral("AXDialog")));
    clock.advance(1);
    EXPECT_TRUE(editorRunning());
    EXPECT_FALSE(quit.watchers().at(kQuitEditorPid)->hasPendingCheck());
    // The dialog is not tracked: closing it schedules nothing.
    sim.closeWindow(dialog);
    EXPECT_FALSE(quit.watchers().at(kQuitEditorPid)->hasPendingCheck());
}

TEST_F(RedQuitServiceTest, AMinimisedWindowKeepsTheApplication)
{
    make();
    sim.window(second)->minimized = true;
    closeByMouse(first);
    clock.advance(1);
    EXPECT_TRUE(editorRunning());
}

// Whatever desktop the service runs on tells which programs keep an icon in its tray.
TEST_F(RedQuitServiceTest, AnApplicationWithADockedTrayIconLivesOn)
{
    sim.setTrayIconOwners({kQuitEditorPid});
    RedQuitService &quit = make();
    closeByMouse(first);
    closeByMouse(second);
    clock.advance(1);
    EXPECT_TRUE(editorRunning());
    EXPECT_EQ(quit.lastAction(), std::nullopt);

    // Its icon gone, the next last window quits it.
    sim.setTrayIconOwners({});
    closeByMouse(sim.openWindow(quitWindow(kQuitEditorPid)));
    clock.advance(1);
    EXPECT_FALSE(editorRunning());
}

TEST_F(RedQuitServiceTest, AnApplicationWithoutBundleIdentifierStillQuits)
{
    sim.quitApp(kQuitEditorPid);
    addApp(kQuitEditorPid, QStringLiteral("Tool"), std::nullopt);
    const quint64 only = sim.addWindow(quitWindow(kQuitEditorPid));
    RedQuitService &quit = make();
    quit.setExceptions({QString()});
    closeByMouse(only);
    clock.advance(1);
    EXPECT_FALSE(editorRunning());
}

TEST_F(RedQuitServiceTest, ExceptionsApplyWithoutRestartAndPersist)
{
    RedQuitService &quit = make();
    quit.setExceptions({QStringLiteral("com.example.editor")});
    closeByMouse(first);
    closeByMouse(second);
    clock.advance(1);
    EXPECT_TRUE(editorRunning());
    quit.setExceptions({});
    const quint64 again = sim.openWindow(quitWindow(kQuitEditorPid));
    closeByMouse(again);
    clock.advance(1);
    EXPECT_FALSE(editorRunning());

    quit.setExceptions({QStringLiteral("a"), QStringLiteral("b")});
    quit.setTrigger(RedQuitTrigger::closeButtonOnly);
    RedQuitService reread(sim, taps, *defaults, plainEnvironment());
    EXPECT_EQ(reread.exceptions(), QStringList({QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_EQ(reread.trigger(), RedQuitTrigger::closeButtonOnly);
    defaults->setValue(RedQuitPrefs::trigger.name(), QStringLiteral("closebuttononly"));
    defaults->setValue(RedQuitPrefs::exceptions.name(), 5);
    RedQuitService lenient(sim, taps, *defaults, plainEnvironment());
    EXPECT_EQ(lenient.trigger(), RedQuitTrigger::closeButtonAndShortcut);
    EXPECT_TRUE(lenient.exceptions().isEmpty());
}

TEST_F(RedQuitServiceTest, AListThatCannotBeReadAtCheckTimeKeepsTheApplication)
{
    RedQuitService &quit = make();
    quit.setExceptions({QStringLiteral("com.example.editor")});
    closeByMouse(first);
    closeByMouse(second);
    clock.advance(1);
    quit.setExceptions({});
    quint64 slow = 0;
    struct Case
    {
        const char *what;
        std::function<void()> spoil;
    };
    const Case cases[] = {
        {"error", [this] { sim.app(kQuitEditorPid)->windowsError = AXError::Failure; }},
        {"not a list", [this] { sim.app(kQuitEditorPid)->windowsAnswer = QStringLiteral("yok"); }},
        {"a list of something else",
         [this] { sim.app(kQuitEditorPid)->windowsAnswer = QVariantList{QStringLiteral("yok")}; }},
        {"no answer", [this] { sim.app(kQuitEditorPid)->responseDelay = 10; }},
        {"a subrole without answer",
         [this, &slow] {
             SimDesktop::Window w = quitWindow(kQuitEditorPid);
             w.accessibilityErrors.insert(QStringLiteral("AXSubrole"), AXError::CannotComplete);
             slow = sim.addWindow(w);
         }},
    };
    for (const Case &c : cases) {
        const quint64 last = sim.openWindow(quitWindow(kQuitEditorPid));
        c.spoil();
        closeByMouse(last);
        clock.advance(1);
        EXPECT_TRUE(editorRunning()) << c.what;
        EXPECT_EQ(quit.lastAction(), std::nullopt) << c.what;
        SimDesktop::App *editor = sim.app(kQuitEditorPid);
        editor->windowsError = AXError::Success;
        editor->windowsAnswer = QVariant();
        editor->responseDelay = 0;
    }
    // Readable again, the same close quits.
    sim.removeWindow(slow);
    closeByMouse(sim.openWindow(quitWindow(kQuitEditorPid)));
    clock.advance(1);
    EXPECT_FALSE(editorRunning());
}

TEST_F(RedQuitServiceTest, AWindowWithoutSubroleDoesNotCount)
{
    RedQuitService &quit = make();
    SimDesktop::Window bare = quitWindow(kQuitEditorPid);
    bare.accessibilityErrors.insert(QStringLiteral("AXSubrole"), AXError::NoValue);
    sim.addWindow(bare);
    closeByMouse(first);
    closeByMouse(second);
    clock.advance(1);
    EXPECT_FALSE(editorRunning());
    EXPECT_TRUE(quit.lastAction());
}

TEST_F(RedQuitServiceTest, StartAndStop)
{
    trusted = false;
    RedQuitService &quit = make();
    EXPECT_FALSE(quit.running());
    EXPECT_EQ(sim.observerCount(), 0);
    trusted = true;
    quit.setEnabled(true);
    EXPECT_TRUE(quit.running());
    quit.setEnabled(true);
    EXPECT_EQ(sim.observerCount(), 1);
    quit.setEnabled(false);
    EXPECT_EQ(sim.observerCount(), 0);
    const quint64 third = sim.openWindow(quitWindow(kQuitEditorPid));
    quit.setEnabled(true);
    EXPECT_EQ(quit.watchers().at(kQuitEditorPid)->windows().size(), 3);
    // A pending check dies with the stop.
    closeByMouse(first);
    closeByMouse(second);
    sim.closeWindow(third);
    quit.setEnabled(false);
    clock.advance(1);
    EXPECT_TRUE(editorRunning());
}
