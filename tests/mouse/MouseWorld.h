#pragma once

#include "TempHome.h"
#include "platform/AccessibilityTrust.h"
#include "platform/Dispatch.h"
#include "platform/KeyboardLayout.h"
#include "platform/PrivacyAccess.h"
#include "platform/SystemSettings.h"
#include "platform/sim/SimDesktop.h"
#include "platform/sim/SimEventTaps.h"
#include "platform/sim/SimHID.h"

// The mouse module's simulated world for one test: a manual clock, the session's events, HID
// devices with their pointer services, running applications, and permissions (Accessibility
// trusted, Input Monitoring not granted).
class MouseWorldTest : public TempHomeTest
{
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        Dispatch::setMain(&clock);
        SessionEventStream::setShared(&taps);
        HIDSystem::setShared(&hid);
        HIDEventSystem::setShared(&hid);
        PrivacyAccess::reset();
        SystemSettings::reset();
        InputSources::reset();
        AccessibilityTrust::setTrusted(true);
    }
    void TearDown() override
    {
        InputSources::reset();
        PrivacyAccess::reset();
        HIDEventSystem::setShared(nullptr);
        HIDSystem::setShared(nullptr);
        SessionEventStream::setShared(nullptr);
        TempHomeTest::TearDown();
    }

    Dispatch::ManualScheduler clock;
    SimEventTaps taps;
    SimHID hid;
    SimDesktop desktop;
};
