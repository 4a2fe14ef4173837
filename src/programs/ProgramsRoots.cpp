#include "programs/ProgramsRoots.h"

#include "platform/FileSystem.h"

namespace {

QString programsJoin(const QString &folder, const QString &relative)
{
    if (folder.endsWith(QLatin1Char('/')))
        return folder + relative;
    return folder + QLatin1Char('/') + relative;
}

} // namespace

ProgramsRoots ProgramsRoots::standard(const QString &home)
{
    ProgramsRoots roots;
    roots.home = home;
    roots.applicationDirs = {FileSystem::systemPath(QStringLiteral("/Applications")),
                             FileSystem::systemPath(QStringLiteral("/Applications/Utilities")),
                             programsJoin(home, QStringLiteral("Applications"))};
    roots.systemDirs = {FileSystem::systemPath(QStringLiteral("/System/Applications")),
                        FileSystem::systemPath(QStringLiteral("/System/Applications/Utilities"))};
    roots.systemLibrary = FileSystem::systemPath(QStringLiteral("/Library"));
    return roots;
}

ProgramsRoots ProgramsRoots::testRoots(const QString &folder)
{
    ProgramsRoots roots;
    roots.home = programsJoin(folder, QStringLiteral("home"));
    roots.applicationDirs = {programsJoin(folder, QStringLiteral("Applications")),
                             programsJoin(folder, QStringLiteral("Applications/Utilities")),
                             programsJoin(folder, QStringLiteral("home/Applications"))};
    roots.systemDirs = {programsJoin(folder, QStringLiteral("System/Applications"))};
    roots.systemLibrary = programsJoin(folder, QStringLiteral("Library"));
    roots.fakeTrash = programsJoin(folder, QStringLiteral("Trash"));
    return roots;
}
