#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// The folders the programs subsystem scans and cleans: the real ones, or a copy of their layout
// under one test folder that also holds the folder standing in for the Trash.
struct ProgramsRoots
{
    QString home;
    QStringList applicationDirs; // scanned in this order
    QStringList systemDirs;      // applications found here are protected
    QString systemLibrary;
    std::optional<QString> fakeTrash; // test roots only

    // This desktop's applications: desktop entries under the data folders, packages in dpkg's
    // database and the two Flatpak installations, all under `systemRoot` ("/" or the test folder).
    QString systemRoot;
    QString dataHome;       // the user's entries: dataHome/applications
    QStringList dataDirs;   // each dataDir/applications, in precedence order
    QStringList desktops;   // the current desktop's names, as XdgDirs::desktops
    QString dpkgDir;        // "status" and "info/<package>.list"
    QString aptListsDir;    // the archives' Release files
    QString flatpakUserDir; // installation folders: exports/, app/<id>/, repo/
    QString flatpakSystemDir;

    bool isTestRoot() const { return fakeTrash.has_value(); }

    // "/Applications", "/Applications/Utilities" (under the system root) and home/Applications;
    // the two system application folders; "/Library". Data folders and the desktop's name from
    // the environment; dpkg, apt and Flatpak under the system root.
    static ProgramsRoots standard(const QString &home);
    // The same layout under `folder`, with folder/home as home and folder/Trash as the Trash;
    // entries in folder/home/.local/share and folder/usr/{local/,}share, dpkg and Flatpak under
    // folder. Only the desktop's name comes from the environment. Nothing is created on disk.
    static ProgramsRoots testRoots(const QString &folder);
    // The process's roots: test roots under "--programs-root DIR", else the user's folders.
    static ProgramsRoots forLaunch();
    // The folder after the first "--programs-root" (absolute), when one follows it.
    static std::optional<QString> launchTestRoot();

    bool operator==(const ProgramsRoots &) const = default;
};
