#pragma once

#include "TempHome.h"
#include "app/AppState.h"
#include "app/HotKeys.h"
#include "app/ShortcutStore.h"
#include "app/views/DebugLaunch.h"
#include "platform/Dispatch.h"
#include "platform/KeyboardLayout.h"
#include "platform/sim/SimHotKeyRegistrar.h"
#include "ui/Appearance.h"
#include "ui/PageSwitch.h"

#include <QStringList>
#include <memory>

// A temporary home, a manual main queue, and an application state whose calls into other
// subsystems are written to `log` instead of starting anything.
class UiTest : public TempHomeTest
{
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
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
        TempHomeTest::TearDown();
    }

    AppState &makeState()
    {
        hotKeys = std::make_unique<HotKeys>(&registrar);
        store = std::make_unique<ShortcutStore>(nullptr, hotKeys.get());
        state = std::make_unique<AppState>(store.get());
        AppState::ServiceCalls calls;
        const auto flag = [this](const char *name) {
            return [this, name](bool on) { log << QStringLiteral("%1 %2").arg(name, on ? "on" : "off"); };
        };
        calls.redQuitSetEnabled = flag("redquit");
        calls.mouseSetWanted = flag("mouse");
        calls.winKeysSetWanted = flag("keys");
        calls.contextMenuSetMenuEnabled = flag("menu");
        calls.contextMenuSetFilesAvailable = flag("files-available");
        calls.filesCloseAll = [this] { log << QStringLiteral("files closeAll"); };
        calls.filesOpenNew = [this] { log << QStringLiteral("files openNew"); };
        calls.snapPerform = [](SnapAction) {};
        calls.altTabApply = [this](bool on, QSet<QString> &) {
            log << QStringLiteral("alttab %1").arg(on ? "on" : "off");
        };
        calls.snapSetRunning = flag("snap");
        calls.snapShowPreviewDemo = [] {};
        state->setServiceCalls(calls);
        return *state;
    }

    Dispatch::ManualScheduler scheduler;
    SimHotKeyRegistrar registrar;
    std::unique_ptr<HotKeys> hotKeys;
    std::unique_ptr<ShortcutStore> store;
    std::unique_ptr<AppState> state;
    QStringList log;
};
