#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class ProcessTable;
struct RunningApplication;

// Another program that does one of our jobs, and how to see that it runs: elsewhere by the
// identifier of its application bundle; here by its process, since the daemons that do these
// jobs have no window, or by the desktop entry its window belongs to.
struct ConflictingProgram
{
    QString name;            // as the program calls itself; the notice shows it
    QStringList appIDs;      // of a running application: bundle identifiers, desktop-entry ids
    QStringList executables; // file names of its executable or script, as installed
};

namespace ConflictingPrograms {

// The kernel keeps this many bytes of a process's name.
inline constexpr int shortNameLength = 15;

// Names of the programs of `table` that run: one of `apps` has an identifier of theirs, or a
// process of `processes` runs one of their executables. Each once, in code-point order.
QStringList running(const QList<ConflictingProgram> &table, const QList<RunningApplication> &apps,
                    ProcessTable &processes);

// Whether process `pid`, whose short name is `shortName`, runs `executable`. A name longer than
// the kernel keeps is confirmed by the start of the argument vector, where a script run through
// its interpreter follows the interpreter.
bool runs(ProcessTable &processes, qint32 pid, const QString &shortName, const QString &executable);

} // namespace ConflictingPrograms
