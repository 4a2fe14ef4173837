#include "programs/ProgramsRoots.h"

#include "platform/DesktopEntry.h"
#include "platform/FileSystem.h"
#include "platform/LaunchArgs.h"
#include "programs/ProgramsFlags.h"

#include <QDir>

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
    const XdgDirs xdg = XdgDirs::current();
    roots.systemRoot = QDir::cleanPath(FileSystem::systemPath(QStringLiteral("/")));
    roots.dataHome = QDir::cleanPath(xdg.dataHome);
    for (const QString &dir : xdg.dataDirs)
        roots.dataDirs << QDir::cleanPath(dir);
    roots.dataDirs.removeDuplicates();
    roots.desktops = xdg.desktops;
    roots.dpkgDir = FileSystem::systemPath(QStringLiteral("/var/lib/dpkg"));
    roots.aptListsDir = FileSystem::systemPath(QStringLiteral("/var/lib/apt/lists"));
    roots.flatpakUserDir = roots.dataHome + QStringLiteral("/flatpak");
    roots.flatpakSystemDir = FileSystem::systemPath(QStringLiteral("/var/lib/flatpak"));
    return roots;
}

ProgramsRoots ProgramsRoots::forLaunch()
{
    const std::optional<QString> testRoot = launchTestRoot();
    return testRoot ? testRoots(*testRoot) : standard(FileSystem::homeFolder());
}

std::optional<QString> ProgramsRoots::launchTestRoot()
{
    const auto value = LaunchArgs::value(ProgramsFlags::root);
    if (!value)
        return std::nullopt;
    return QDir::cleanPath(QDir::current().absoluteFilePath(*value));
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
    roots.systemRoot = QDir::cleanPath(folder);
    roots.dataHome = programsJoin(folder, QStringLiteral("home/.local/share"));
    roots.dataDirs = {programsJoin(folder, QStringLiteral("usr/local/share")),
                      programsJoin(folder, QStringLiteral("usr/share"))};
    roots.desktops = XdgDirs::fromEnvironment().desktops;
    roots.dpkgDir = programsJoin(folder, QStringLiteral("var/lib/dpkg"));
    roots.aptListsDir = programsJoin(folder, QStringLiteral("var/lib/apt/lists"));
    roots.flatpakUserDir = programsJoin(folder, QStringLiteral("home/.local/share/flatpak"));
    roots.flatpakSystemDir = programsJoin(folder, QStringLiteral("var/lib/flatpak"));
    return roots;
}
