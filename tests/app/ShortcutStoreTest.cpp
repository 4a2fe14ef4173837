#include "app/ShortcutStore.h"

#include "../support/TempHome.h"
#include "app/HotKeys.h"
#include "app/RemovedModules.h"
#include "app/ShortcutConflicts.h"
#include "platform/Defaults.h"
#include "platform/Dispatch.h"
#include "platform/KeyCodes.h"
#include "platform/KeyboardLayout.h"
#include "platform/sim/SimHotKeyRegistrar.h"
#include "snapping/SnapAction.h"

#include <gmock/gmock.h>

#include <cmath>

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

const QString kCustomKey = QStringLiteral("customShortcuts");

class ShortcutStoreTest : public TempHomeTest
{
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        ShortcutStore::setModuleShortcuts(SnapActions::moduleShortcuts());
        InputSources::reset();
    }

    // A store with module switches of its own; `applies` counts the re-applies.
    std::unique_ptr<ShortcutStore> makeStore()
    {
        auto store = std::make_unique<ShortcutStore>(Defaults::standard(), hotKeys);
        store->setModuleQuery([this](const QString &id) { return !off.contains(id); });
        store->setApplyHook([this] { ++applies; });
        return store;
    }

    QVariant stored() const { return Defaults::standard().value(kCustomKey); }

    SimHotKeyRegistrar system;
    HotKeys hotKeys{system};
    QSet<QString> off = {QStringLiteral("alttab")};
    int applies = 0;
};

TEST_F(ShortcutStoreTest, DefaultsTableHas27EntriesAndNoCombinationTwice)
{
    const auto &defaults = ShortcutStore::defaults();
    ASSERT_EQ(defaults.size(), 27);
    QSet<QString> ids;
    QSet<Shortcut> combinations;
    for (const auto &[id, shortcut] : defaults) {
        EXPECT_FALSE(ids.contains(id)) << id.toStdString();
        EXPECT_FALSE(combinations.contains(shortcut)) << id.toStdString();
        EXPECT_TRUE(shortcut.isRecordable()) << id.toStdString();
        ids << id;
        combinations << shortcut;
    }
    // The snapping entries follow the actions' order.
    const auto &actions = SnapActions::allCases();
    for (int i = 0; i < actions.size(); ++i)
        EXPECT_EQ(defaults[i].first, QStringLiteral("snap.") + SnapActions::rawValue(actions[i]));
}

TEST_F(ShortcutStoreTest, NothingStoredGivesTheDefaults)
{
    const auto store = makeStore();
    EXPECT_EQ(store->shortcut(QStringLiteral("taskmgr.show")), Shortcut(53, 4608));
    EXPECT_EQ(store->shortcut(QStringLiteral("snap.maximize")), Shortcut(126, 6144));
    EXPECT_EQ(store->shortcut(QStringLiteral("snap.topHalf")), Shortcut(126, 6656));
    EXPECT_EQ(store->shortcut(QStringLiteral("alttab.app")), Shortcut(50, 2048));
    EXPECT_EQ(store->shortcut(QStringLiteral("taskmgr.other")), std::nullopt);
    EXPECT_FALSE(Defaults::standard().contains(kCustomKey));
}

TEST_F(ShortcutStoreTest, SetStoresOnlyDifferencesFromTheDefault)
{
    const auto store = makeStore();
    const QString files = QStringLiteral("files.open");

    store->set(Shortcut(14, 2304), files); // the default again
    EXPECT_EQ(stored(), QVariant(QVariantMap{}));
    EXPECT_EQ(applies, 1);

    store->set(Shortcut(3, 6144), files);
    EXPECT_EQ(stored(), QVariant(QVariantMap{{files, QVariantList{3, 6144}}}));
    EXPECT_EQ(store->shortcut(files), Shortcut(3, 6144));

    store->set(std::nullopt, files);
    EXPECT_EQ(stored(), QVariant(QVariantMap{{files, QVariantList{}}}));
    EXPECT_EQ(store->shortcut(files), std::nullopt);
    EXPECT_EQ(applies, 3);

    // Removing a shortcut without a default leaves nothing behind.
    store->set(std::nullopt, QStringLiteral("files.other"));
    EXPECT_FALSE(store->custom().contains(QStringLiteral("files.other")));
}

TEST_F(ShortcutStoreTest, SetResetAndHasCustomPersistAcrossLaunches)
{
    {
        const auto store = makeStore();
        store->set(Shortcut(0, 6144), QStringLiteral("snap.leftHalf"));
        store->set(std::nullopt, QStringLiteral("snap.maximize"));
        store->set(Shortcut(0, 4352), QStringLiteral("taskmgr.show"));
        EXPECT_TRUE(store->hasCustom(QStringLiteral("snap.")));
    }
    Defaults::resetStandard(); // next launch reads the file again
    {
        const auto store = makeStore();
        EXPECT_EQ(store->shortcut(QStringLiteral("snap.leftHalf")), Shortcut(0, 6144));
        EXPECT_EQ(store->shortcut(QStringLiteral("snap.maximize")), std::nullopt);
        EXPECT_TRUE(store->hasCustom(QStringLiteral("snap.")));
        applies = 0;
        store->reset(QStringLiteral("snap."));
        EXPECT_EQ(applies, 1);
        EXPECT_FALSE(store->hasCustom(QStringLiteral("snap.")));
        EXPECT_TRUE(store->hasCustom(QStringLiteral("taskmgr.")));
    }
    Defaults::resetStandard();
    {
        const auto store = makeStore();
        EXPECT_FALSE(store->hasCustom(QStringLiteral("snap.")));
        EXPECT_EQ(store->shortcut(QStringLiteral("snap.maximize")), Shortcut(126, 6144));
        EXPECT_EQ(store->shortcut(QStringLiteral("taskmgr.show")), Shortcut(0, 4352));
    }
}

TEST_F(ShortcutStoreTest, StoredValuesAreReadLeniently)
{
    struct Case
    {
        const char *name;
        QVariant stored;
        std::optional<Shortcut> center;
        bool rewritten;
    };
    const QVariantMap withClip = {{"clip.paste", QVariantList{9, 256}},
                                  {"snap.center", QVariantList{8, 4352}}};
    const QVariantMap onlySnap = {{"snap.center", QVariantList{8, 4352}}};
    const QVariantMap threeNumbers = {{"snap.center", QVariantList{8, 4352, 1}}};
    const QVariantMap notAList = {{"snap.center", QVariantList{8, 4352}},
                                  {"files.open", QStringLiteral("⌥⌘E")}};
    const QVariantMap negative = {{"snap.center", QVariantList{8, -1}}};
    const QVariantMap tooLarge = {{"snap.center", QVariantList{8, 4294967296LL}}};
    const Case cases[] = {
        {"removed module dropped and rewritten", withClip, Shortcut(8, 4352), true},
        {"clean map not rewritten", onlySnap, Shortcut(8, 4352), false},
        {"any other count is no shortcut", threeNumbers, std::nullopt, false},
        {"one value of another form voids the map", notAList, Shortcut(8, 6144), false},
        {"negative number voids the map", negative, Shortcut(8, 6144), false},
        {"number beyond 32 bits voids the map", tooLarge, Shortcut(8, 6144), false},
        {"not a dictionary", QVariantList{1, 2}, Shortcut(8, 6144), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Defaults::standard().setValue(kCustomKey, c.stored);
        const auto store = makeStore();
        EXPECT_EQ(store->shortcut(QStringLiteral("snap.center")), c.center);
        EXPECT_EQ(stored(), c.rewritten ? QVariant(onlySnap) : c.stored);
    }
}

TEST_F(ShortcutStoreTest, ConflictTextsAreSortedWithTheOtherApplicationLast)
{
    const auto store = makeStore();
    store->set(Shortcut(123, 6144), QStringLiteral("files.open")); // ⌃⌥←, snap.leftHalf's
    EXPECT_THAT(store->conflicts(QStringLiteral("snap.leftHalf")), ElementsAre("Dosya Yöneticisi"));
    EXPECT_THAT(store->conflicts(QStringLiteral("files.open")), ElementsAre("Yaslama: Sol yarı"));

    // Super+Space: nothing on this desktop holds it (no window manager here binds it).
    store->set(Shortcut(49, 256), QStringLiteral("snap.center"));
    EXPECT_THAT(store->conflicts(QStringLiteral("snap.center")), IsEmpty());

    // Several at once: labels sorted by scalar values, refusal last.
    store->set(Shortcut(49, 256), QStringLiteral("taskmgr.show"));
    store->set(Shortcut(49, 256), QStringLiteral("snap.restore"));
    store->setUnavailable({QStringLiteral("snap.center")});
    EXPECT_THAT(store->conflicts(QStringLiteral("snap.center")),
                ElementsAre("Görev Yöneticisi", "Yaslama: Önceki boyut", "başka bir uygulama"));

    EXPECT_THAT(store->conflicts(QStringLiteral("taskmgr.none")), IsEmpty());
}

TEST_F(ShortcutStoreTest, AShortcutOfASwitchedOffModuleClashesWithNobody)
{
    const auto store = makeStore();
    store->set(Shortcut(123, 6144), QStringLiteral("alttab.all")); // alttab is off
    EXPECT_THAT(store->conflicts(QStringLiteral("snap.leftHalf")), IsEmpty());
    // Its own page still learns that it collides with an active one.
    EXPECT_THAT(store->conflicts(QStringLiteral("alttab.all")), ElementsAre("Yaslama: Sol yarı"));
    EXPECT_FALSE(store->activeShortcuts().contains(QStringLiteral("alttab.all")));
}

TEST_F(ShortcutStoreTest, ActiveShortcutsCoverOnlyDefaultIdsOfModulesThatAreOn)
{
    const auto store = makeStore();
    store->set(Shortcut(0, 6144), QStringLiteral("files.extra")); // not in the default table
    store->set(std::nullopt, QStringLiteral("snap.center"));
    off << QStringLiteral("taskmgr");
    const auto active = store->activeShortcuts();
    EXPECT_EQ(active.size(), 23); // 22 snapping, files.open
    EXPECT_FALSE(active.contains(QStringLiteral("files.extra")));
    EXPECT_FALSE(active.contains(QStringLiteral("snap.center")));
    EXPECT_FALSE(active.contains(QStringLiteral("taskmgr.show")));
    EXPECT_TRUE(active.contains(QStringLiteral("files.open")));
}

TEST_F(ShortcutStoreTest, RegisterAddsRefusedIdsAndUnregistersWhenOffOrRemoved)
{
    const auto store = makeStore();
    system.takeByOtherApplication(53, 4608);
    QSet<QString> failed;
    store->registerShortcut(QStringLiteral("taskmgr.show"), 20, true, failed, [] {});
    store->registerShortcut(QStringLiteral("files.open"), 40, true, failed, [] {});
    EXPECT_EQ(failed, QSet<QString>{QStringLiteral("taskmgr.show")});
    EXPECT_TRUE(hotKeys.isRegistered(40));

    store->registerShortcut(QStringLiteral("files.open"), 40, false, failed, [] {});
    EXPECT_FALSE(hotKeys.isRegistered(40));
    EXPECT_FALSE(system.isRegistered(14, 2304));

    store->registerShortcut(QStringLiteral("files.open"), 40, true, failed, [] {});
    store->set(std::nullopt, QStringLiteral("files.open"));
    store->registerShortcut(QStringLiteral("files.open"), 40, true, failed, [] {});
    EXPECT_FALSE(hotKeys.isRegistered(40)) << "a removed shortcut is never registered";
}

TEST_F(ShortcutStoreTest, RecordingPausesAndResumesEveryHotKey)
{
    const auto store = makeStore();
    QSet<QString> failed;
    store->registerShortcut(QStringLiteral("files.open"), 40, true, failed, [] {});
    store->setRecording(true);
    EXPECT_TRUE(hotKeys.isPaused());
    EXPECT_FALSE(system.isRegistered(14, 2304));
    store->setRecording(false);
    EXPECT_FALSE(hotKeys.isPaused());
    EXPECT_TRUE(system.isRegistered(14, 2304));
}

// A display server's registrar: another client may let go of a key without telling anyone.
class SharedDisplayRegistrar final : public HotKeyRegistrar
{
public:
    void installHandler(std::function<int(HotKeyID)> handler) override { sim.installHandler(std::move(handler)); }
    int registerHotKey(quint32 keyCode, quint32 modifiers, HotKeyID id, Ref *ref) override
    {
        ++attempts;
        return sim.registerHotKey(keyCode, modifiers, id, ref);
    }
    int unregisterHotKey(Ref ref) override { return sim.unregisterHotKey(ref); }
    QList<std::pair<int, Ref>> registerHotKeys(const QList<Wanted> &wanted) override
    {
        batches.append(int(wanted.size()));
        return HotKeyRegistrar::registerHotKeys(wanted);
    }
    bool refusalsMayEnd() const override { return true; }
    void setHoldersChangedHandler(std::function<void()> handler) override { holdersChanged = std::move(handler); }

    SimHotKeyRegistrar sim;
    int attempts = 0;
    QList<int> batches; // the sizes of the batches asked for at once
    std::function<void()> holdersChanged;
};

// The main queue on a virtual clock, and a store whose "files.open" key another client holds.
struct HeldKeyRig
{
    HeldKeyRig()
    {
        Dispatch::setMain(&clock);
        store = std::make_unique<ShortcutStore>(Defaults::standard(), keys);
        display.sim.takeByOtherApplication(14, 2304);
        store->registerShortcut(QStringLiteral("files.open"), 40, true, failed, [] {});
        store->setUnavailable(failed);
    }
    ~HeldKeyRig()
    {
        store.reset();
        Dispatch::setMain(nullptr);
    }

    Dispatch::ManualScheduler clock;
    SharedDisplayRegistrar display;
    HotKeys keys{display};
    QSet<QString> failed;
    std::unique_ptr<ShortcutStore> store;
};

TEST_F(ShortcutStoreTest, RefusedKeysAreRetriedOnWakesTheProgramHasAnyway)
{
    HeldKeyRig rig;
    auto &[clock, display, keys, failed, store] = rig;
    ASSERT_EQ(store->unavailable(), QSet<QString>{QStringLiteral("files.open")});

    // Alone, the retry wakes the program now and then.
    const int first = display.attempts;
    clock.advance(30);
    const int alone = clock.wakeCount();
    EXPECT_GE(alone, 1);
    EXPECT_EQ(display.attempts - first, alone);

    // Beside a page that samples every 2 s, it wakes the program no more than the page does.
    std::function<void()> sample = [&] { Dispatch::mainAfter(2, sample); };
    Dispatch::mainAfter(2, sample);
    const int before = clock.wakeCount(), tried = display.attempts;
    clock.advance(60.01);
    EXPECT_EQ(clock.wakeCount() - before, 30);
    EXPECT_GE(display.attempts - tried, 1);

    display.sim.releaseByOtherApplication(14, 2304);
    clock.advance(2 * store->retryDelay() + 0.01);
    EXPECT_TRUE(store->unavailable().isEmpty());
    EXPECT_TRUE(display.sim.isRegistered(14, 2304));

    // Nothing refused: the retry is gone, wakes nobody, and nothing is listened for.
    sample = [] {};
    clock.advance(4.01);
    EXPECT_EQ(clock.pendingCount(), 0u);
    EXPECT_FALSE(display.holdersChanged);
}

// A key another client keeps (a window manager's own binding) is asked for after 3 s, then half as
// often each time it is still held, down to once every four minutes: an idle program is woken
// less than once a minute for it. (Each wait may stretch by its own length to ride along with
// another wake; alone, the program wakes at the end of it.)
TEST_F(ShortcutStoreTest, AHeldKeyIsAskedForLessAndLessOften)
{
    HeldKeyRig rig;
    auto &[clock, display, keys, failed, store] = rig;
    const double start = clock.now();
    QList<double> asked;
    int seen = display.attempts;
    for (int step = 0; step < 20 * 60 * 10; ++step) { // twenty minutes in tenths of a second
        clock.advance(0.1);
        if (display.attempts != seen) {
            seen = display.attempts;
            asked << clock.now() - start;
        }
    }
    QList<double> gaps;
    for (qsizetype i = 0; i < asked.size(); ++i)
        gaps << std::round(asked[i] - (i ? asked[i - 1] : 0.0));
    EXPECT_EQ(gaps, (QList<double>{6, 12, 24, 48, 96, 192, 384})) << "asked at " << ::testing::PrintToString(asked);
    EXPECT_DOUBLE_EQ(store->retryDelay(), ShortcutStore::retryLongestMs / 1000.0);
    int afterTheFirstMinute = 0;
    for (const double at : asked)
        afterTheFirstMinute += (at > 60 && at <= 660);
    EXPECT_LT(afterTheFirstMinute, 10) << "more than one wake a minute over ten minutes";
    EXPECT_EQ(clock.wakeCount(), asked.size()) << "nothing else woke the program";
}

// What frees a key is mostly told (a new window manager, a reconfigure) or looked for (the page
// that shows the key): either asks at once, however long the key was held, and the waits start
// again from 3 s.
TEST_F(ShortcutStoreTest, AHeldKeyIsAskedForAtOnceWhenTheHoldersChangeOrTheUserLooks)
{
    HeldKeyRig rig;
    auto &[clock, display, keys, failed, store] = rig;
    // Between two retries, the last at 378 s, the next due at 570 s.
    clock.advance(400);
    ASSERT_EQ(store->unavailable().size(), 1);
    ASSERT_GT(store->retryDelay(), 60);

    // The user opens the page: asked once (however many rows ask), still held.
    int tried = display.attempts;
    store->retryNow();
    store->retryNow();
    clock.runPending();
    EXPECT_EQ(display.attempts - tried, 1);
    EXPECT_DOUBLE_EQ(store->retryDelay(), ShortcutStore::retryIntervalMs / 1000.0);
    // Let go without a word while the user looks: taken within seconds.
    display.sim.releaseByOtherApplication(14, 2304);
    clock.advance(2 * ShortcutStore::retryIntervalMs / 1000.0 + 0.01);
    EXPECT_TRUE(store->unavailable().isEmpty());

    // Another holder, and the window manager says it changed: asked at once.
    display.sim.takeByOtherApplication(KeyCode::escape, ModifierMask::control | ModifierMask::shift);
    failed.clear();
    store->registerShortcut(QStringLiteral("taskmgr.show"), 41, true, failed, [] {});
    store->setUnavailable(failed);
    ASSERT_EQ(store->unavailable().size(), 1);
    clock.advance(400);
    ASSERT_TRUE(display.holdersChanged);
    display.sim.releaseByOtherApplication(KeyCode::escape, ModifierMask::control | ModifierMask::shift);
    tried = display.attempts;
    display.holdersChanged();
    clock.runPending();
    EXPECT_EQ(display.attempts - tried, 1);
    EXPECT_TRUE(store->unavailable().isEmpty());
    EXPECT_EQ(clock.pendingCount(), 0u);
}

// Every key still held is asked for in one batch, which a display server answers in one round
// trip, not one after another.
TEST_F(ShortcutStoreTest, HeldKeysAreAskedForTogether)
{
    HeldKeyRig rig;
    auto &[clock, display, keys, failed, store] = rig;
    display.sim.takeByOtherApplication(KeyCode::escape, ModifierMask::control | ModifierMask::shift);
    store->registerShortcut(QStringLiteral("taskmgr.show"), 41, true, failed, [] {});
    store->setUnavailable(failed);
    ASSERT_EQ(store->unavailable().size(), 2);
    display.batches.clear();
    store->retryNow();
    clock.runPending();
    EXPECT_EQ(display.batches, QList<int>{2});
}

TEST_F(ShortcutStoreTest, LabelsAndModuleIds)
{
    const struct
    {
        const char *id;
        const char *label;
        const char *module;
    } cases[] = {
        {"snap.leftHalf", "Yaslama: Sol yarı", "snap"},
        {"snap.centerReasonable", "Yaslama: Ortala + makul boyut", "snap"},
        {"snap.sideways", "snap.sideways", "snap"},
        {"snap.", "snap.", "snap"},
        {"taskmgr.show", "Görev Yöneticisi", "taskmgr"},
        {"files.open", "Dosya Yöneticisi", "files"},
        {"alttab.all", "Alt-Tab", "alttab"},
        {"alttab.app", "Alt-Tab (bu uygulama)", "alttab"},
        {"keys.swap.ctrl", "keys.swap.ctrl", "keys"},
        {"plain", "plain", "plain"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(ShortcutStore::label(QString::fromUtf8(c.id)), QString::fromUtf8(c.label)) << c.id;
        EXPECT_EQ(ShortcutStore::moduleID(QString::fromUtf8(c.id)), QString::fromUtf8(c.module)) << c.id;
    }
}

TEST(RemovedModulesTest, StripsOnlyRemovedModules)
{
    const QVariantMap switches = {{"clip", true}, {"quicknote", false}, {"files", true}};
    EXPECT_EQ(RemovedModules::strip(switches), std::optional<QVariantMap>(QVariantMap{{"files", true}}));
    EXPECT_EQ(RemovedModules::strip(QVariantMap{{"files", true}}), std::nullopt);

    const QVariantMap shortcuts = {
        {"clip.show", 1}, {"clipboard.show", 2}, {"quicknote", 3}, {"snap.center", 4}};
    EXPECT_EQ(RemovedModules::stripShortcuts(shortcuts),
              std::optional<QVariantMap>(QVariantMap{{"clipboard.show", 2}, {"snap.center", 4}}));
    EXPECT_TRUE(RemovedModules::isRemoved(QStringLiteral("quicknote.new")));
    EXPECT_FALSE(RemovedModules::isRemoved(QStringLiteral("Clip.show")));
}

TEST(ShortcutConflictsTest, SortsByScalarValues)
{
    QStringList texts = {QStringLiteral("b"), QStringLiteral("\U0001F600"), QStringLiteral("\uFF21"),
                         QStringLiteral("Ç"), QStringLiteral("a")};
    ShortcutConflicts::sortByScalars(texts);
    EXPECT_EQ(texts, (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("Ç"),
                                  QStringLiteral("\uFF21"), QStringLiteral("\U0001F600")}));
}

} // namespace
