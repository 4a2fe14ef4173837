#include "../support/SimApps.h"
#include "../support/TempHome.h"

#include "platform/sim/SimDesktop.h"
#include "switcher/AltTabFocusTracker.h"
#include "switcher/AltTabWindowList.h"

#include <gtest/gtest.h>

namespace {

SimDesktop::App ftApp(qint32 pid, ActivationPolicy policy = ActivationPolicy::Regular)
{
    return simApp(pid, QStringLiteral("App %1").arg(pid), QStringLiteral("com.example.app%1").arg(pid),
                  policy);
}

quint64 ftWindow(SimDesktop &sim, quint32 number, qint32 pid)
{
    SimDesktop::Window w;
    w.number = number;
    w.pid = pid;
    w.frame = QRectF(0, 0, 400, 300);
    return sim.addWindow(w);
}

} // namespace

class AltTabFocusTrackerTest : public TempHomeTest
{
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        sim.setOwnPid(42);
        sim.addApp(ftApp(42));
        sim.addApp(ftApp(500));
        sim.addApp(ftApp(800, ActivationPolicy::Accessory));
        SimDesktop::App frozen = ftApp(700);
        frozen.responseDelay = 10;
        sim.addApp(frozen);
        w11 = ftWindow(sim, 11, 500);
        w12 = ftWindow(sim, 12, 500);
        sim.focusWindow(w11);
        sim.focusWindow(ftWindow(sim, 81, 800));
        sim.focusWindow(ftWindow(sim, 71, 700));
        sim.focusWindow(ftWindow(sim, 41, 42));
        sim.setFrontmost(500);
        tracker.onFocus = [this](quint32 id) { reports.append(id); };
    }

    SimDesktop sim;
    AltTabFocusTracker tracker{sim};
    QList<quint32> reports;
    quint64 w11 = 0;
    quint64 w12 = 0;
};

TEST_F(AltTabFocusTrackerTest, StartSeedsOnceAndObservesRegularApps)
{
    tracker.refreshFrontmost();
    EXPECT_TRUE(reports.isEmpty()); // stopped

    tracker.setRunning(true);
    EXPECT_EQ(reports, QList<quint32>{11});
    EXPECT_EQ(tracker.observedPids(), (QList<qint32>{500, 700})); // not itself, not the agent
    EXPECT_EQ(tracker.workspaceObserverCount(), 2);

    tracker.setRunning(true);
    EXPECT_EQ(reports, QList<quint32>{11});
    EXPECT_EQ(tracker.workspaceObserverCount(), 2);

    sim.focusWindow(w12);
    sim.focusWindow(w11);
    EXPECT_EQ(reports, (QList<quint32>{11, 12, 11}));

    reports.clear();
    tracker.refreshFrontmost();
    EXPECT_EQ(reports, QList<quint32>{11});
}

TEST_F(AltTabFocusTrackerTest, ActivationsLaunchesAndQuits)
{
    tracker.setRunning(true);
    reports.clear();

    sim.activateApp(800); // an agent: reported, never observed
    EXPECT_EQ(reports, QList<quint32>{81});
    EXPECT_FALSE(tracker.observedPids().contains(800));

    sim.activateApp(42); // the program itself
    EXPECT_EQ(reports, QList<quint32>{81});
    EXPECT_FALSE(tracker.observedPids().contains(42));

    sim.launchApp(ftApp(900));
    const quint64 w91 = ftWindow(sim, 91, 900);
    const quint64 w92 = ftWindow(sim, 92, 900);
    sim.focusWindow(w91); // not observed before its first activation
    EXPECT_EQ(reports, QList<quint32>{81});
    sim.activateApp(900);
    EXPECT_EQ(reports, (QList<quint32>{81, 91}));
    sim.focusWindow(w92);
    EXPECT_EQ(reports, (QList<quint32>{81, 91, 92}));

    sim.quitApp(500);
    EXPECT_EQ(tracker.observedPids(), (QList<qint32>{700, 900}));
    sim.quitApp(800);
    sim.quitApp(500);
    EXPECT_EQ(tracker.observedPids(), (QList<qint32>{700, 900}));
}

TEST_F(AltTabFocusTrackerTest, ObserverThatCannotBeCreatedIsRetriedAtActivation)
{
    SimDesktop::App stubborn = ftApp(600);
    stubborn.observerCreationFails = true;
    sim.addApp(stubborn);
    const quint64 w61 = ftWindow(sim, 61, 600);
    tracker.setRunning(true);
    EXPECT_FALSE(tracker.observedPids().contains(600));

    sim.app(600)->observerCreationFails = false;
    sim.activateApp(600);
    EXPECT_TRUE(tracker.observedPids().contains(600));
    reports.clear();
    sim.focusWindow(w61);
    EXPECT_EQ(reports, QList<quint32>{61});
}

TEST_F(AltTabFocusTrackerTest, StopSilencesEverything)
{
    tracker.setRunning(true);
    tracker.setRunning(false);
    EXPECT_TRUE(tracker.observedPids().isEmpty());
    EXPECT_EQ(tracker.workspaceObserverCount(), 0);
    EXPECT_EQ(sim.observerCount(), 0);
    reports.clear();
    sim.focusWindow(w12);
    sim.activateApp(500);
    tracker.refreshFrontmost();
    EXPECT_TRUE(reports.isEmpty());
    tracker.setRunning(false); // already stopped

    tracker.setRunning(true); // a restart seeds again
    EXPECT_EQ(reports, QList<quint32>{12});
}

TEST_F(AltTabFocusTrackerTest, UnansweringApplicationCostsOneTimeout)
{
    // Reporting through a fresh element (the application is not observed) must not wait for the
    // system's default time-out.
    const double before = sim.blockedSeconds();
    tracker.reportFocus(700);
    EXPECT_TRUE(reports.isEmpty());
    EXPECT_DOUBLE_EQ(sim.blockedSeconds() - before, double(AltTabWindowList::axTimeout));

    tracker.setRunning(true);
    const double started = sim.blockedSeconds();
    tracker.reportFocus(700); // through the stored element
    EXPECT_DOUBLE_EQ(sim.blockedSeconds() - started, double(AltTabWindowList::axTimeout));
}
