#pragma once

#include "taskmanager/StartupSettings.h"

class Workspace;

// The startup tab's way to where autostart is managed: the session settings program, or the
// autostart folder in the folder application of the session.
namespace StartupSettingsLink {

StartupSettings find(Workspace &workspace, const QString &autostartFolder);
// Starts the settings or opens the folder (made first when missing); a failure is told to the user.
void open(const StartupSettings &settings, Workspace &workspace);

} // namespace StartupSettingsLink
