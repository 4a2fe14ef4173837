#pragma once

#include "platform/FileSystem.h"

#include <QString>
#include <optional>

// Moving items to the Trash, or into the folder that stands in for it under test roots.
namespace ProgramTrash {

// A path in `folder` for `name` where nothing exists yet: the name, else "base N.ext" for
// N = 2, 3, …
QString freeURL(const QString &folder, const QString &name);

struct Moved
{
    QString path; // where the item now lies
    std::optional<FileSystem::Error> error;
};

// Creates the folder as needed and renames the item to a free name there. Never replaces
// anything: a name taken meanwhile sends the item on to the next free one.
Moved move(const QString &item, const QString &folder);

// Into `fakeTrash` when given, else into the real Trash.
Moved moveToTrash(const QString &item, const std::optional<QString> &fakeTrash);

} // namespace ProgramTrash
