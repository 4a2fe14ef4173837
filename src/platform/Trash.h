#pragma once

#include "platform/FileSystem.h"

namespace FileSystem {

struct Trashed
{
    QString path; // where the item now lies in the Trash
    std::optional<Error> error;
};

// Moves an item (a link as the link) to the freedesktop.org Trash: the home trash
// ($XDG_DATA_HOME/Trash, else ~/.local/share/Trash) when the item is on the same file system,
// else "$topdir/.Trash-$uid" at the root of the item's mount. The info file is created
// exclusively before the move and the move never replaces anything, so two items never claim one
// name; folders of the Trash are made 0700.
Trashed moveToTrash(const QString &path);

// The home trash folder.
QString homeTrashFolder();

} // namespace FileSystem
