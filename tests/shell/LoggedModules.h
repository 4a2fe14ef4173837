#pragma once

#include "app/ModuleDescriptor.h"
#include "app/ModuleIds.h"
#include "shell/ModuleList.h"

#include <QList>
#include <QStringList>
#include <gtest/gtest.h>

// The shell's modules in their service order, with every service call writing a line into `log`
// instead of starting anything: "<id> on|off" for a module's switch (also the switcher's own hot
// keys and snapping's start), "pressed <shortcut id>" for a hot key, "preview demo". The hot keys
// still go through the shortcut store, and the task manager's key still opens its page.
inline QList<ModuleDescriptor> loggedModules(QStringList &log)
{
    QList<ModuleDescriptor> modules = ModuleList::inServiceOrder();
    for (ModuleDescriptor &m : modules) {
        const QString id = m.id;
        const auto logSwitch = [&log, id](bool on) { log << id + (on ? QStringLiteral(" on") : QStringLiteral(" off")); };
        ModuleDescriptor::Services &s = m.services;
        if (s.follow)
            s.follow = logSwitch;
        if (s.ownHotKeys)
            s.ownHotKeys = [logSwitch](bool on, QSet<QString> &) { logSwitch(on); };
        if (s.afterHotKeys)
            s.afterHotKeys = logSwitch;
        if (s.hotKeyPressed && id != ModuleIds::taskManager)
            s.hotKeyPressed = [&log](AppState &, const QString &shortcutID) { log << QStringLiteral("pressed ") + shortcutID; };
        if (s.previewDemo)
            s.previewDemo = [&log] { log << QStringLiteral("preview demo"); };
    }
    return modules;
}

// The module of that id in `modules`, to put a test's own call in.
inline ModuleDescriptor &moduleIn(QList<ModuleDescriptor> &modules, const QString &id)
{
    for (ModuleDescriptor &m : modules) {
        if (m.id == id)
            return m;
    }
    ADD_FAILURE() << "no module " << id.toStdString();
    static ModuleDescriptor none;
    return none;
}
