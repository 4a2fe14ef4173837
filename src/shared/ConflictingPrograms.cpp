#include "shared/ConflictingPrograms.h"

#include "platform/Desktop.h"
#include "platform/ProcessTable.h"

#include <QHash>
#include <QSet>
#include <algorithm>

namespace ConflictingPrograms {

bool runs(ProcessTable &processes, qint32 pid, const QString &shortName, const QString &executable)
{
    if (executable.isEmpty() || shortName != executable.left(shortNameLength))
        return false;
    if (executable.size() <= shortNameLength)
        return true;
    // Another program whose name merely starts the same is told apart by the file it was started
    // from: argv[0] for a binary, the interpreter, at most one option and the script for a script.
    const QStringList args = processes.arguments(pid).value_or(QStringList());
    for (qsizetype i = 0; i < std::min<qsizetype>(args.size(), 3); ++i)
        if (args.at(i).section(u'/', -1) == executable)
            return true;
    return false;
}

QStringList running(const QList<ConflictingProgram> &table, const QList<RunningApplication> &apps,
                    ProcessTable &processes)
{
    QSet<QString> appIDs;
    for (const RunningApplication &app : apps)
        if (app.bundleID)
            appIDs.insert(*app.bundleID);
    // Short name to the programs' executables that give it: a process is read further only when
    // its name is one of them.
    QHash<QString, QStringList> byShortName;
    for (const ConflictingProgram &program : table)
        for (const QString &executable : program.executables)
            byShortName[executable.left(shortNameLength)] << executable;

    QSet<QString> runningExecutables;
    if (!byShortName.isEmpty()) {
        for (const qint32 pid : processes.allPids()) {
            const auto info = processes.shortInfo(pid);
            if (!info)
                continue;
            const auto it = byShortName.constFind(info->name);
            if (it == byShortName.constEnd())
                continue;
            for (const QString &executable : *it)
                if (!runningExecutables.contains(executable) && runs(processes, pid, info->name, executable))
                    runningExecutables.insert(executable);
        }
    }

    QStringList names;
    for (const ConflictingProgram &program : table) {
        const auto seen = [](const QStringList &wanted, const QSet<QString> &found) {
            return std::any_of(wanted.begin(), wanted.end(),
                               [&](const QString &w) { return found.contains(w); });
        };
        if ((seen(program.appIDs, appIDs) || seen(program.executables, runningExecutables)) &&
            !names.contains(program.name))
            names << program.name;
    }
    std::sort(names.begin(), names.end()); // plain code-point order
    return names;
}

} // namespace ConflictingPrograms
