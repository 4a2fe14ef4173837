#pragma once

#include "app/AppState.h"

#include <QSet>
#include <QStringList>

// Calls into other subsystems that start nothing and write each switch into log ("snap on",
// "files closeAll", "alttab off"); snapping and the preview demo do nothing.
inline AppState::ServiceCalls loggedServiceCalls(QStringList &log)
{
    AppState::ServiceCalls calls;
    const auto flag = [&log](const char *name) {
        return [&log, name](bool on) { log << QStringLiteral("%1 %2").arg(name, on ? "on" : "off"); };
    };
    calls.redQuitSetEnabled = flag("redquit");
    calls.mouseSetWanted = flag("mouse");
    calls.winKeysSetWanted = flag("keys");
    calls.contextMenuSetMenuEnabled = flag("menu");
    calls.contextMenuSetFilesAvailable = flag("files-available");
    calls.filesCloseAll = [&log] { log << QStringLiteral("files closeAll"); };
    calls.filesOpenNew = [&log] { log << QStringLiteral("files openNew"); };
    calls.snapPerform = [](const QString &) {};
    calls.altTabApply = [&log](bool on, QSet<QString> &) {
        log << QStringLiteral("alttab %1").arg(on ? "on" : "off");
    };
    calls.snapSetRunning = flag("snap");
    calls.snapShowPreviewDemo = [] {};
    return calls;
}
