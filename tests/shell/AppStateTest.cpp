#include "app/AppState.h"

#include "../support/ScopedLaunchArgs.h"
#include "../support/TempHome.h"
#include "LoggedModules.h"
#include "app/HotKeys.h"
#include "app/ShortcutStore.h"
#include "mouse/MouseService.h"
#include "platform/Defaults.h"
#include "platform/DesktopChoice.h"
#include "platform/Dispatch.h"
#include "platform/KeyboardLayout.h"
#include "platform/sim/SimHotKeyRegistrar.h"
#include "shell/ModuleServices.h"
#include "snapping/SnapAction.h"

#include <gmock/gmock.h>
#include <map>

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Forwards to a simulated registrar and writes every registration into the shared log.
class LoggingRegistrar final : public HotKeyRegistrar
{
public:
    explicit LoggingRegistrar(QStringList &log) : m_log(log) {}
    void installHandler(std::function<int(HotKeyID)> handler) override
    {
        sim.installHandler(std::move(handler));
    }
    int registerHotKey(quint32 keyCode, quint32 modifiers, HotKeyID id, Ref *ref) override
    {
        const int status = sim.registerHotKey(keyCode, modifiers, id, ref);
        m_log << QStringLiteral("hotkey %1%2").arg(id.id).arg(status == noErr ? "" : " refused");
        if (status == noErr)
            m_ids[*ref] = id.id;
        return status;
    }
    int unregisterHotKey(Ref ref) override
    {
        m_log << QStringLiteral("unregister %1").arg(m_ids[ref]);
        return sim.unregisterHotKey(ref);
    }
    QList<std::pair<int, Ref>> registerHotKeys(const QList<Wanted> &wanted) override
    {
        batches << wanted.size();
        return HotKeyRegistrar::registerHotKeys(wanted);
    }
    SimHotKeyRegistrar sim;
    QList<qsizetype> batches; // the sizes of the registrations asked for at once

private:
    QStringList &m_log;
    std::map<Ref, quint32> m_ids;
};

class AppStateTest : public TempHomeTest
{
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        ModuleServices::installModuleShortcuts();
        Dispatch::setMain(&scheduler);
        InputSources::reset();
    }

    // The state under test, with every call into another subsystem recorded in `log`.
    std::unique_ptr<AppState> makeState()
    {
        hotKeys = std::make_unique<HotKeys>(registrar);
        store = std::make_unique<ShortcutStore>(Defaults::standard(), *hotKeys);
        auto state = std::make_unique<AppState>(*store);
        QList<ModuleDescriptor> modules = loggedModules(log);
        // Here Alt-Tab can be made to fail.
        moduleIn(modules, ModuleIds::altTab).services.ownHotKeys = [this](bool on, QSet<QString> &failed) {
            log << (on ? QStringLiteral("alttab on") : QStringLiteral("alttab off"));
            failed.unite(altTabFailures);
        };
        state->setModules(modules);
        return state;
    }

    QVariant stored() const { return Defaults::standard().value(QStringLiteral("enabledModules")); }

    Dispatch::ManualScheduler scheduler;
    QStringList log;
    LoggingRegistrar registrar{log};
    std::unique_ptr<HotKeys> hotKeys;
    std::unique_ptr<ShortcutStore> store;
    QSet<QString> altTabFailures;
};

// The hot keys registered when nothing is stored: the task manager's, the file manager's and one
// per snap action.
qsizetype defaultHotKeyCount()
{
    return 2 + SnapActions::allCases().size();
}

// The modules whose descriptor switches them on, or off, when nothing is stored.
QStringList modulesDefaulting(bool on)
{
    QStringList ids;
    for (const ModuleDescriptor &module : ModuleList::all())
        if (module.defaultOn == on)
            ids << module.id;
    return ids;
}

TEST_F(AppStateTest, NothingStoredGivesTheDefaultSwitchesAndWritesNothing)
{
    const auto state = makeState();
    for (const QString &id : modulesDefaulting(true))
        EXPECT_TRUE(state->isEnabled(id)) << id.toStdString();
    for (const QString &id : modulesDefaulting(false))
        EXPECT_FALSE(state->isEnabled(id)) << id.toStdString();
    EXPECT_TRUE(state->enabled().isEmpty());
    EXPECT_FALSE(Defaults::standard().contains(QStringLiteral("enabledModules")));
    EXPECT_EQ(state->selected(), QStringLiteral("overview"));
}

TEST_F(AppStateTest, StoredSwitchesAreReadCleanedOrIgnoredAsAWhole)
{
    struct Case
    {
        const char *name;
        QVariant stored;
        QMap<QString, bool> enabled;
        QVariant storedAfter; // invalid: the stored value must be unchanged
    };
    const QVariantMap clipAndFiles = {{"clip", true}, {"files", false}};
    const QVariantMap withText = {{"files", false}, {"mouse", QStringLiteral("yes")}};
    const QVariantMap withNumber = {{"files", false}, {"mouse", 1}};
    const QVariantMap plain = {{"files", false}, {"alttab", true}};
    const QVariantMap onlyRemoved = {{"quicknote", false}};
    const Case cases[] = {
        {"removed module dropped and written back",
         clipAndFiles,
         {{"files", false}},
         QVariantMap{{"files", false}}},
        {"a text voids every switch", withText, {}, {}},
        {"a number is not a Boolean", withNumber, {}, {}},
        {"not a dictionary", QVariantList{true}, {}, {}},
        {"clean dictionary kept as stored", plain, {{"files", false}, {"alttab", true}}, {}},
        {"only removed ids leaves an empty dictionary", onlyRemoved, {}, QVariantMap{}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Defaults::standard().setValue(QStringLiteral("enabledModules"), c.stored);
        const auto state = makeState();
        EXPECT_EQ(state->enabled(), c.enabled);
        EXPECT_EQ(stored(), c.storedAfter.isValid() ? c.storedAfter : c.stored);
    }
}

TEST_F(AppStateTest, FilesSwitchedOffWithClipStoredLeavesOtherDefaultsOn)
{
    Defaults::standard().setValue(QStringLiteral("enabledModules"),
                                  QVariantMap{{"clip", true}, {"files", false}});
    const auto state = makeState();
    EXPECT_FALSE(state->isEnabled(QStringLiteral("files")));
    for (const QString &id : modulesDefaulting(true)) {
        if (id != QStringLiteral("files")) {
            EXPECT_TRUE(state->isEnabled(id)) << id.toStdString();
        }
    }
    EXPECT_FALSE(state->isEnabled(QStringLiteral("clip")));
}

TEST_F(AppStateTest, ApplyRunsInItsExactOrder)
{
    Defaults::standard().setValue(QStringLiteral("enabledModules"),
                                  QVariantMap{{"files", false}, {"alttab", true}});
    const auto state = makeState();
    state->apply();

    QStringList expected = {"redquit off", "mouse off", "keys off", "contextmenu on", "files off", "hotkey 20"};
    // "files" is off: number 40 was never registered, so there is nothing to let go of.
    for (qsizetype i = 0; i < SnapActions::allCases().size(); ++i)
        expected << QStringLiteral("hotkey %1").arg(100 + i);
    expected << "alttab on"
             << "snap on";
    EXPECT_EQ(log, expected);
}

TEST_F(AppStateTest, ApplyAgainRegistersNothingNew)
{
    const auto state = makeState();
    state->apply();
    log.clear();
    state->apply();
    EXPECT_THAT(log.filter(QStringLiteral("hotkey")), IsEmpty());
    EXPECT_EQ(registrar.sim.registrations().size(), defaultHotKeyCount());
}

// On X11 each registration asked alone waits for the server's answer: the start's keys are asked
// for together, before the window maps.
TEST_F(AppStateTest, TheModulesKeysAreAskedForTogether)
{
    registrar.sim.takeByOtherApplication(53, 4608); // ⌃⇧esc
    const auto state = makeState();
    state->apply();
    EXPECT_THAT(registrar.batches, ElementsAre(defaultHotKeyCount()));
    EXPECT_EQ(store->unavailable(), QSet<QString>{QStringLiteral("taskmgr.show")});
    EXPECT_EQ(registrar.sim.registrations().size(), defaultHotKeyCount() - 1);
}

TEST_F(AppStateTest, SwitchingAModuleStoresTheDictionaryAndAppliesOnce)
{
    const auto state = makeState();
    state->apply();
    int changes = 0;
    QObject::connect(state.get(), &AppState::enabledChanged, state.get(), [&] { ++changes; });
    log.clear();

    state->setModuleEnabled(QStringLiteral("files"), false);
    EXPECT_EQ(stored(), QVariant(QVariantMap{{"files", false}}));
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(log.count(QStringLiteral("redquit off")), 1) << "apply ran once";
    EXPECT_TRUE(log.contains(QStringLiteral("files off")));
    EXPECT_TRUE(log.contains(QStringLiteral("unregister 40")));
    EXPECT_FALSE(registrar.sim.isRegistered(14, 2304));

    log.clear();
    state->setModuleEnabled(QStringLiteral("files"), true);
    EXPECT_EQ(stored(), QVariant(QVariantMap{{"files", true}}));
    EXPECT_TRUE(log.contains(QStringLiteral("hotkey 40")));
    EXPECT_TRUE(log.contains(QStringLiteral("files on")));
    EXPECT_TRUE(registrar.sim.isRegistered(14, 2304));
}

TEST_F(AppStateTest, RefusedHotKeyIsUnavailableUntilALaterApplyRegistersIt)
{
    registrar.sim.takeByOtherApplication(53, 4608); // ⌃⇧esc
    const auto state = makeState();
    int notices = 0;
    QObject::connect(store.get(), &ShortcutStore::unavailableChanged, store.get(), [&] { ++notices; });
    state->apply();
    EXPECT_EQ(store->unavailable(), QSet<QString>{QStringLiteral("taskmgr.show")});
    state->apply();
    EXPECT_EQ(notices, 1) << "an unchanged set is not assigned again";

    registrar.sim.releaseByOtherApplication(53, 4608);
    state->apply();
    EXPECT_TRUE(store->unavailable().isEmpty());
    EXPECT_EQ(notices, 2);
}

TEST_F(AppStateTest, FailuresOfTheSwitcherJoinTheUnavailableSet)
{
    altTabFailures = {QStringLiteral("alttab.all")};
    const auto state = makeState();
    state->apply();
    EXPECT_EQ(store->unavailable(), QSet<QString>{QStringLiteral("alttab.all")});
}

TEST_F(AppStateTest, HotKeysRunTheirActionsAndStopWhenTheStateIsGone)
{
    auto state = makeState();
    int opened = 0;
    state->openMain = [&] { ++opened; };
    state->apply();
    log.clear();

    registrar.sim.simulatePress(53, 4608);
    registrar.sim.simulatePress(14, 2304);
    registrar.sim.simulatePress(124, 6144); // ⌃⌥→
    scheduler.runPending();
    EXPECT_EQ(state->selected(), QStringLiteral("taskmgr"));
    EXPECT_EQ(opened, 1);
    EXPECT_THAT(log, ElementsAre("pressed files.open", "pressed snap.rightHalf"));

    state.reset();
    log.clear();
    registrar.sim.simulatePress(124, 6144);
    scheduler.runPending();
    EXPECT_THAT(log, IsEmpty());
}

TEST_F(AppStateTest, ShowMainPrefersThePresenterAndElseOpensANewWindow)
{
    const auto state = makeState();
    QStringList calls;
    state->openMain = [&] { calls << "open"; };
    state->showMain();
    EXPECT_THAT(calls, ElementsAre("open"));
    EXPECT_EQ(state->selected(), QStringLiteral("overview"));

    state->presentMain = [&] { calls << "present"; };
    state->showMain(QStringLiteral("nosuchpage"));
    EXPECT_THAT(calls, ElementsAre("open", "present"));
    EXPECT_EQ(state->selected(), QStringLiteral("nosuchpage")) << "stored unchanged";
}

TEST_F(AppStateTest, SelectFlagChoosesTheFirstPage)
{
    ScopedLaunchArgs launch({"Tessaran", "--select", "files"});
    EXPECT_EQ(makeState()->selected(), QStringLiteral("files"));
    launch.set({"Tessaran", "--select"});
    EXPECT_EQ(makeState()->selected(), QStringLiteral("overview"));
    launch.set({"Tessaran", "--select=files"});
    EXPECT_EQ(makeState()->selected(), QStringLiteral("overview"));
}

TEST_F(AppStateTest, SnapPreviewDemoRunsTwoSecondsAfterStart)
{
    const ScopedLaunchArgs launch({"Tessaran", "--snap-preview-demo"});
    const auto state = makeState();
    scheduler.advance(1.9);
    EXPECT_FALSE(log.contains(QStringLiteral("preview demo")));
    scheduler.advance(0.1);
    EXPECT_TRUE(log.contains(QStringLiteral("preview demo")));
}

TEST_F(AppStateTest, PrintShortcutsListsActiveShortcutsOneSecondAfterStart)
{
    const ScopedLaunchArgs launch({"Tessaran", "--print-shortcuts"});
    registrar.sim.takeByOtherApplication(14, 2304); // ⌥⌘E
    const auto state = makeState();
    state->apply();

    ::testing::internal::CaptureStderr();
    scheduler.advance(0.9);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");

    ::testing::internal::CaptureStderr();
    scheduler.advance(0.1);
    const QStringList lines = QString::fromStdString(::testing::internal::GetCapturedStderr()).split(u'\n');
    const qsizetype shortcuts = defaultHotKeyCount();
    ASSERT_EQ(lines.size(), shortcuts + 1); // and the empty tail after the last line feed
    EXPECT_EQ(lines[0], QStringLiteral("BAŞARISIZ Alt+Super+E files.open"));
    EXPECT_EQ(lines[1], QStringLiteral("kayıtlı  Ctrl+Alt+Shift+↓ snap.bottomHalf"));
    EXPECT_EQ(lines[shortcuts - 1], QStringLiteral("kayıtlı  Ctrl+Shift+Esc taskmgr.show"));
    EXPECT_EQ(lines[shortcuts], QString());
    QStringList ids;
    for (const QString &line : lines.mid(0, shortcuts))
        ids << line.section(u' ', -1);
    QStringList sorted = ids;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(ids, sorted);
    EXPECT_FALSE(ids.contains(QStringLiteral("alttab.all"))) << "alttab is off by default";
}

TEST_F(AppStateTest, ShortcutListingOnTheSimulatedDesktopSaysNoKeyReachesTheShortcuts)
{
    const ScopedLaunchArgs launch({"Tessaran", "--desktop", "sim"});
    DesktopChoice::resetForTests();
    struct Forget
    {
        ~Forget() { DesktopChoice::resetForTests(); }
    } forget;
    ASSERT_EQ(DesktopChoice::chooseAtStart().kind, DesktopChoice::Kind::simulated);
    const auto state = makeState();
    state->apply();
    const QStringList lines = state->shortcutListing();
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_TRUE(lines[0].contains(QStringLiteral("yalnız simüle masaüstünde"))) << lines[0].toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("simüle    Ctrl+Shift+Esc taskmgr.show"))) << lines.join(u'\n').toStdString();
    for (const QString &line : lines)
        EXPECT_FALSE(line.startsWith(QStringLiteral("kayıtlı"))) << line.toStdString();
}

TEST_F(AppStateTest, ARefusedShortcutFreedLaterIsListedAgainAsRegistered)
{
    const ScopedLaunchArgs launch({"Tessaran", "--print-shortcuts"});
    registrar.sim.takeByOtherApplication(14, 2304); // ⌥⌘E
    const auto state = makeState();
    state->apply();
    ::testing::internal::CaptureStderr();
    scheduler.advance(1.0);
    EXPECT_TRUE(QString::fromStdString(::testing::internal::GetCapturedStderr())
                    .contains(QStringLiteral("BAŞARISIZ Alt+Super+E files.open")));

    registrar.sim.releaseByOtherApplication(14, 2304);
    ::testing::internal::CaptureStderr();
    store->retryRefused();
    const QString again = QString::fromStdString(::testing::internal::GetCapturedStderr());
    EXPECT_TRUE(again.contains(QStringLiteral("kayıtlı  Alt+Super+E files.open"))) << again.toStdString();
    EXPECT_FALSE(store->unavailable().contains(QStringLiteral("files.open")));
    EXPECT_TRUE(registrar.sim.isRegistered(14, 2304));
}

TEST_F(AppStateTest, ShortcutListingIsEmptyWithEveryShortcutModuleOff)
{
    Defaults::standard().setValue(QStringLiteral("enabledModules"),
                                  QVariantMap{{"taskmgr", false}, {"files", false}, {"snap", false}});
    EXPECT_THAT(makeState()->shortcutListing(), IsEmpty());
}

TEST_F(AppStateTest, AStoreOfItsOwnAsksThisStateAndReappliesAfterAChange)
{
    const auto state = makeState();
    state->apply();
    log.clear();
    store->set(Shortcut(3, 6144), QStringLiteral("files.open"));
    EXPECT_TRUE(log.contains(QStringLiteral("unregister 40")));
    EXPECT_TRUE(log.contains(QStringLiteral("hotkey 40 refused"))) << "⌃⌥F is snap.centerThird's";
    EXPECT_TRUE(store->unavailable().contains(QStringLiteral("files.open")));
}

} // namespace
