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

    bool isTestRoot() const { return fakeTrash.has_value(); }

    // "/Applications", "/Applications/Utilities" (under the system root) and home/Applications;
    // the two system application folders; "/Library".
    static ProgramsRoots standard(const QString &home);
    // The same layout under `folder`, with folder/home as home and folder/Trash as the Trash.
    // Nothing is created on disk.
    static ProgramsRoots testRoots(const QString &folder);

    bool operator==(const ProgramsRoots &) const = default;
};
