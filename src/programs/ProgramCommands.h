#pragma once

#include <QString>
#include <QStringList>

// The Homebrew command lines shown for copying and the administrator removal script.
namespace ProgramCommands {

// "brew uninstall [--zap ]--cask TOKEN", the token as one shell word.
QString caskUninstall(const QString &token, bool zap = false);
// "brew uninstall NAME", the name as one shell word.
QString formulaUninstall(const QString &name);

// The names the items take in the Trash: "NAME (Tessaran STAMP)"; a name already given (ignoring
// case) gets " 2", " 3", … after the stamp.
QStringList adminTrashNames(const QStringList &paths, const QString &stamp);
// Stops and disables every systemd unit among the paths first, purges each package (dpkg's kept
// configuration goes only that way), then moves each path to its destination (a place in the
// Trash of its volume, FileSystem::reserveTrashSlot), path and destination of the same index, and
// has systemd forget the moved units.
QStringList adminLines(const QStringList &paths, const QStringList &destinations,
                       const QStringList &packages = {});
// "sudo /bin/sh -c " and the joined lines as one shell word.
QString adminShellCommand(const QStringList &paths, const QStringList &destinations,
                          const QStringList &packages = {});
// The joined lines as an AppleScript "do shell script" with administrator privileges.
QString adminScript(const QStringList &paths, const QStringList &destinations,
                    const QStringList &packages = {});
// A systemd unit file: a first-level entry of a "systemd/system" folder.
bool isSystemUnit(const QString &path);

} // namespace ProgramCommands
