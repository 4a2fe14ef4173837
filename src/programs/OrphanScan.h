#pragma once

#include "programs/LeftoverScan.h"
#include "programs/OrphanGroup.h"

// Leftovers in the user's Library and XDG folders whose application is no longer installed,
// grouped by application identifier (or, for a plain folder name, by that name).
namespace OrphanScan {

struct Functions
{
    std::function<bool(const QString &bundleID)> isRegistered; // the system knows such an app
    std::function<std::optional<QString>(const QString &plist)> launchProgram;
    std::function<bool(const QString &path)> exists;
    LeftoverScan::Lister list;
    // A program, package or Flatpak of this name is installed; a bare program name
    // of an autostart entry or user service is asked here too. Unset: nothing is.
    std::function<bool(const QString &name)> owned;
};

// The user categories without "Logs".
const QList<LeftoverScan::Category> &categories();
const QStringList &protectedPrefixes();
const QStringList &topLevelNames();

std::optional<QString> identifier(const QString &name, bool group);
bool isProtected(const QString &identifier);
bool isInstalled(const QString &identifier, const QSet<QString> &installed);
QString vendorPrefix(const QString &identifier);
QStringList vendorPrefixes(const QSet<QString> &identifiers);

// Sorted by id.
QList<OrphanGroup> scan(const ProgramsRoots &roots, const QSet<QString> &installed,
                        const Functions &functions);

} // namespace OrphanScan
