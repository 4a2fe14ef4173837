#pragma once

#include <QString>
#include <QStringList>

// The Homebrew command lines shown for copying and the administrator removal script.
namespace ProgramCommands {

// "brew uninstall [--zap ]--cask TOKEN", the token as one shell word.
QString caskUninstall(const QString &token, bool zap = false);
// "brew uninstall NAME", the name as one shell word.
QString formulaUninstall(const QString &name);

// Boots out every daemon plist first, then moves each path into home/.Trash as
// "NAME (Tessaran STAMP)"; a name already used by this script gets " 2", " 3", … after the stamp.
QStringList adminLines(const QStringList &paths, const QString &home, const QString &stamp);
// "sudo /bin/sh -c " and the joined lines as one shell word.
QString adminShellCommand(const QStringList &paths, const QString &home, const QString &stamp);
// The joined lines as an AppleScript "do shell script" with administrator privileges.
QString adminScript(const QStringList &paths, const QString &home, const QString &stamp);

} // namespace ProgramCommands
