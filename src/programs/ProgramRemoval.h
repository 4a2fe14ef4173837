#pragma once

#include "programs/ProgramInfo.h"

#include <QString>
#include <QStringList>
#include <optional>

// How an application leaves this machine: a bundle or a user's own desktop entry goes to the
// Trash with its program; a package is removed by the package manager with administrator rights
// and a Flatpak by flatpak, never by deleting their files.
namespace ProgramRemoval {

enum class Kind
{
    trash,   // a bundle, or a desktop entry with no package and no Flatpak
    package, // owned by a dpkg package
    flatpak
};
Kind kind(const ProgramInfo &app);

// Why no command may be built from the application's package or Flatpak id (a name that does
// not fit its grammar: the tool could read it as an option); nullopt when one may.
std::optional<QString> refusal(const ProgramInfo &app);

// The command as shown and copied: "pkexec apt-get remove -y -- PACKAGE",
// "flatpak uninstall --user -y -- ID" ("--system" for a system Flatpak); empty for the Trash
// kind and when refused.
QString commandLine(const ProgramInfo &app);
// The same as run: program (ToolPaths-resolved) and its arguments; empty for the Trash kind and
// when refused.
QStringList commandArguments(const ProgramInfo &app);

// What goes to the Trash for the Trash kind, in order: the bundle or entry file, then the
// program itself when it lies under the home (and is not inside the bundle).
QStringList trashItems(const ProgramInfo &app, const QString &home);

// The packages of "apt-get -s remove" output ("Remv NAME [VERSION]" lines), in order.
QStringList removedPackages(const QString &output);

struct Simulation
{
    QStringList removed;    // every package that would go, the package itself included
    QStringList dependents; // the others
    QString error;          // apt's first "E:" line, or why it did not run; empty when it ran
};
// Runs "apt-get -s remove -- PACKAGE" (blocking; capped output, time limit); a package name that
// does not fit the grammar is not run and is the error. Call off the main thread.
Simulation simulate(const QString &package, double timeout = 60.0);

struct Outcome
{
    bool ran = false; // the tool started and ended within its time
    int status = -1;
    QString output; // the tail of what it wrote
};
// Runs the removal command (blocking); nothing runs when it is refused. Call off the main thread.
Outcome run(const ProgramInfo &app, double timeout = 1800.0);

} // namespace ProgramRemoval
