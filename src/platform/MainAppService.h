#pragma once

#include <QString>
#include <optional>

// Opening the application at login (the main-app service of ServiceManagement). On this machine
// it is real: an XDG autostart entry, <config>/autostart/<identifier>.desktop, where <config> is
// $XDG_CONFIG_HOME when that is an absolute path and <home>/.config otherwise. `identifier` is the
// application's bundle identifier.
namespace MainAppService {

enum class Status
{
    notRegistered = 0,
    enabled = 1,
    requiresApproval = 2,
    notFound = 3,
};

Status status(const QString &identifier);

// Writes (or removes) the autostart entry; returns the error's description on failure.
std::optional<QString> registerApp(const QString &identifier, const QString &displayName);
std::optional<QString> unregisterApp(const QString &identifier);

QString entryPath(const QString &identifier);
// The program the entry starts; defaults to the launcher of an installed bundle, else the
// running executable.
QString executable();
void setExecutable(const QString &path); // empty restores the default

// The Exec value of a desktop entry that runs `program` with no arguments, quoted and escaped
// as the desktop-entry format requires.
QString execLine(const QString &program);

} // namespace MainAppService
