#pragma once

#include "../shell/LoggedModules.h"
#include "TempHome.h"
#include "app/AppState.h"
#include "app/HotKeys.h"
#include "app/ShortcutStore.h"
#include "platform/Defaults.h"
#include "platform/Dispatch.h"
#include "platform/KeyboardLayout.h"
#include "platform/sim/SimHotKeyRegistrar.h"
#include "shell/DebugLaunch.h"
#include "shell/ModuleServices.h"
#include "shell/PageSwitch.h"
#include "ui/Appearance.h"

#include <QStringList>
#include <QThreadPool>
#include <memory>

// A temporary home, a manual main queue, and an application state whose calls into other
// subsystems are written to `log` instead of starting anything.
class UiTest : public TempHomeTest
{
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        ModuleServices::installModuleShortcuts();
        Dispatch::setMain(&scheduler);
        InputSources::reset();
        DebugLaunch::reset();
        PageSwitch::resetPages();
        Appearance::apply(Appearance::Mode::light);
        Appearance::setReduceMotion(true);
    }

    void TearDown() override
    {
        state.reset();
        store.reset();
        hotKeys.reset();
        DebugLaunch::reset();
        PageSwitch::resetPages();
        Appearance::setReduceMotion(false);
        // Work still on the pool posts its answer to this test's queue, which dies with the test.
        QThreadPool::globalInstance()->waitForDone();
        Dispatch::setMain(nullptr);
        TempHomeTest::TearDown();
    }

    AppState &makeState()
    {
        hotKeys = std::make_unique<HotKeys>(registrar);
        store = std::make_unique<ShortcutStore>(Defaults::standard(), *hotKeys);
        state = std::make_unique<AppState>(*store);
        state->setModules(loggedModules(log));
        return *state;
    }

    Dispatch::ManualScheduler scheduler;
    SimHotKeyRegistrar registrar;
    std::unique_ptr<HotKeys> hotKeys;
    std::unique_ptr<ShortcutStore> store;
    std::unique_ptr<AppState> state;
    QStringList log;
};
