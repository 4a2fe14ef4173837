#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// Installed applications, as the workspace knows them. Here an application is a ".app" bundle
// with an Info.plist in one of the application folders (there is no Launch Services database).
class Workspace
{
public:
    virtual ~Workspace() = default;

    // The process-wide workspace; tests may install their own (nullptr restores the default).
    static Workspace &shared();
    static void setShared(Workspace *workspace);

    // "/Applications", its "Utilities", "/System/Applications" and its "Utilities" under the
    // system root, then "Applications" in the home folder.
    virtual QStringList applicationFolders() const;
    // Every application bundle in those folders, one level deep, in folder order.
    virtual QStringList installedApplications() const;
    // The path of the first application with this bundle identifier (exact match).
    virtual std::optional<QString> urlForApplication(const QString &bundleID) const;
};
