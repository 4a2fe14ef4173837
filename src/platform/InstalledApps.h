#pragma once

#include "platform/DesktopEntry.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// The installed applications as the program looks them up: bundles in the application folders
// and desktop entries in the XDG ones. Qt Core only, so the executable's command-line runs answer
// it without the workspace (icons, D-Bus); the workspace is one of these and tests override it.
class InstalledApps
{
public:
    virtual ~InstalledApps() = default;

    // "/Applications", its "Utilities", "/System/Applications" and its "Utilities" under the
    // system root, then "Applications" in the home folder.
    virtual QStringList applicationFolders() const;
    // Every application bundle in those folders, one level deep, in folder order.
    virtual QStringList installedApplications() const;
    // The path of the first application with this bundle identifier (exact match).
    virtual std::optional<QString> urlForApplication(const QString &bundleID) const;
    // The search folders of desktop entries and associations.
    virtual XdgDirs xdgDirs() const { return XdgDirs::current(); }
    // Installed terminals: the usable desktop entries of the TerminalEmulator category, by name.
    QList<DesktopEntry> installedTerminals() const;
};
