#include "platform/InstalledApps.h"

#include "platform/ApplicationFolders.h"

#include <algorithm>

QStringList InstalledApps::applicationFolders() const
{
    return ApplicationFolders::standard();
}

QStringList InstalledApps::installedApplications() const
{
    return ApplicationFolders::bundles(applicationFolders());
}

std::optional<QString> InstalledApps::urlForApplication(const QString &bundleID) const
{
    return ApplicationFolders::find(installedApplications(), bundleID);
}

QList<DesktopEntry> InstalledApps::installedTerminals() const
{
    QList<DesktopEntry> terminals;
    for (const DesktopEntry &e : DesktopEntry::all(xdgDirs()))
        if (e.categories.contains(QStringLiteral("TerminalEmulator")) && e.isUsable())
            terminals.append(e);
    std::sort(terminals.begin(), terminals.end(), [](const DesktopEntry &a, const DesktopEntry &b) {
        return QString::localeAwareCompare(a.name, b.name) < 0;
    });
    return terminals;
}
