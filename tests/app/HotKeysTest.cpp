#include "app/HotKeys.h"

#include "../support/TempHome.h"
#include "platform/Dispatch.h"
#include "platform/sim/SimHotKeyRegistrar.h"

namespace {

constexpr quint32 kEsc = 53;
constexpr quint32 kE = 14;
constexpr quint32 kCtrlShift = 4608;
constexpr quint32 kOptCmd = 2304;

class HotKeysTest : public TempHomeTest
{
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        Dispatch::setMain(&scheduler);
    }

    Dispatch::ManualScheduler scheduler;
    SimHotKeyRegistrar system;
    HotKeys hotKeys{system};
    int presses = 0;
    HotKeys::Handler counter()
    {
        return [this] { ++presses; };
    }
};

TEST_F(HotKeysTest, RegisteringTheSameKeyTwiceRegistersWithTheSystemOnce)
{
    EXPECT_TRUE(hotKeys.registerHotKey(20, kEsc, kCtrlShift, counter()));
    EXPECT_TRUE(hotKeys.registerHotKey(20, kEsc, kCtrlShift, counter()));
    EXPECT_EQ(system.registerCalls(), 1);
    EXPECT_EQ(system.registrations().size(), 1);
    EXPECT_EQ(system.registrations().first().id.signature, fourCharCode("TSRN"));
    EXPECT_EQ(system.registrations().first().id.id, 20u);

    // Another key for the same number lets go of the old one first.
    EXPECT_TRUE(hotKeys.registerHotKey(20, kE, kOptCmd, counter()));
    EXPECT_EQ(system.unregisterCalls(), 1);
    EXPECT_FALSE(system.isRegistered(kEsc, kCtrlShift));
    EXPECT_TRUE(system.isRegistered(kE, kOptCmd));
    EXPECT_EQ(system.handlerInstalls(), 1);
}

TEST_F(HotKeysTest, PressRunsTheHandlerLaterOnTheMainQueue)
{
    hotKeys.registerHotKey(20, kEsc, kCtrlShift, counter());
    EXPECT_EQ(system.simulatePress(kEsc, kCtrlShift), std::optional<int>(0));
    EXPECT_EQ(presses, 0) << "never inside the system's dispatch";
    scheduler.runPending();
    EXPECT_EQ(presses, 1);

    // A press queued before the number is dropped does nothing.
    system.simulatePress(kEsc, kCtrlShift);
    hotKeys.unregister(20);
    scheduler.runPending();
    EXPECT_EQ(presses, 1);
    EXPECT_TRUE(system.registrations().isEmpty());
    EXPECT_FALSE(hotKeys.combination(20));
}

TEST_F(HotKeysTest, RefusedCombinationReturnsFalseAndKeepsTheWish)
{
    system.takeByOtherApplication(kEsc, kCtrlShift);
    EXPECT_FALSE(hotKeys.registerHotKey(20, kEsc, kCtrlShift, counter()));
    EXPECT_FALSE(hotKeys.isRegistered(20));
    EXPECT_TRUE(hotKeys.hasHandler(20));
    EXPECT_EQ(system.simulatePress(kEsc, kCtrlShift), std::nullopt);

    system.releaseByOtherApplication(kEsc, kCtrlShift);
    EXPECT_TRUE(hotKeys.registerHotKey(20, kEsc, kCtrlShift, counter()));
    system.simulatePress(kEsc, kCtrlShift);
    scheduler.runPending();
    EXPECT_EQ(presses, 1);
}

TEST_F(HotKeysTest, TwoNumbersCannotHoldOneCombination)
{
    EXPECT_TRUE(hotKeys.registerHotKey(20, kEsc, kCtrlShift, counter()));
    EXPECT_FALSE(hotKeys.registerHotKey(40, kEsc, kCtrlShift, counter()));
}

TEST_F(HotKeysTest, WhilePausedNothingIsRegisteredAndResumeRegistersIt)
{
    hotKeys.pauseAll();
    EXPECT_TRUE(hotKeys.registerHotKey(40, kE, kOptCmd, counter()));
    EXPECT_EQ(system.registerCalls(), 0);
    hotKeys.resumeAll();
    EXPECT_TRUE(system.isRegistered(kE, kOptCmd));
    EXPECT_TRUE(hotKeys.isRegistered(40));
}

TEST_F(HotKeysTest, PauseAndResumeRestoreTheKeysAndRetryRefusedOnes)
{
    system.takeByOtherApplication(kE, kOptCmd);
    EXPECT_TRUE(hotKeys.registerHotKey(20, kEsc, kCtrlShift, counter()));
    EXPECT_FALSE(hotKeys.registerHotKey(40, kE, kOptCmd, counter()));

    hotKeys.pauseAll();
    hotKeys.pauseAll(); // harmless twice
    EXPECT_TRUE(system.registrations().isEmpty());
    EXPECT_TRUE(hotKeys.isPaused());
    // The combination being recorded reaches nobody of ours.
    EXPECT_EQ(system.simulatePress(kEsc, kCtrlShift), std::nullopt);

    system.releaseByOtherApplication(kE, kOptCmd);
    hotKeys.resumeAll();
    hotKeys.resumeAll();
    EXPECT_FALSE(hotKeys.isPaused());
    EXPECT_TRUE(system.isRegistered(kEsc, kCtrlShift));
    EXPECT_TRUE(system.isRegistered(kE, kOptCmd)) << "the refused key is tried again";
    EXPECT_EQ(system.registrations().size(), 2);
}

TEST_F(HotKeysTest, ResumeSkipsAKeyThatIsStillTaken)
{
    hotKeys.registerHotKey(20, kEsc, kCtrlShift, counter());
    hotKeys.pauseAll();
    system.takeByOtherApplication(kEsc, kCtrlShift);
    hotKeys.resumeAll();
    EXPECT_FALSE(hotKeys.isRegistered(20));
    EXPECT_TRUE(hotKeys.combination(20));
}

TEST_F(HotKeysTest, AHandlerMayReplaceItselfWhileRunning)
{
    hotKeys.registerHotKey(20, kEsc, kCtrlShift, [this] {
        ++presses;
        hotKeys.registerHotKey(20, kE, kOptCmd, counter());
    });
    system.simulatePress(kEsc, kCtrlShift);
    scheduler.runPending();
    EXPECT_EQ(presses, 1);
    EXPECT_TRUE(system.isRegistered(kE, kOptCmd));
}

} // namespace
