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
// Boots out every daemon plist first, then moves each path to its destination (a place in the
// Trash of its volume, FileSystem::reserveTrashSlot), path and destination of the same index.
QStringList adminLines(const QStringList &paths, const QStringList &destinations);
// "sudo /bin/sh -c " and the joined lines as one shell word.
QString adminShellCommand(const QStringList &paths, const QStringList &destinations);
// The joined lines as an AppleScript "do shell script" with administrator privileges.
QString adminScript(const QStringList &paths, const QStringList &destinations);

} // namespace ProgramCommands
