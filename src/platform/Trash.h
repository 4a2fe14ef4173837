#pragma once

#include "platform/FileSystem.h"

namespace FileSystem {

struct Trashed
{
    QString path; // where the item now lies in the Trash
    std::optional<Error> error;
    bool noTrash = false; // the item's volume has no Trash we may use (error holds why)
    QByteArray nativePath = {}; // `path` as bytes
};

// Moves an item (a link as the link) to the freedesktop.org Trash: the home trash
// ($XDG_DATA_HOME/Trash, else ~/.local/share/Trash) when the item is on the same file system,
// else "$topdir/.Trash/$uid" when an administrator made "$topdir/.Trash" (a real sticky folder),
// else "$topdir/.Trash-$uid" at the root of the item's mount; when none of these can be used the
// result says noTrash. The info file is created
// exclusively before the move and the move never replaces anything, so two items never claim one
// name; folders of the Trash are made 0700.
Trashed moveToTrash(const QString &path);
// The same by the path's bytes (a name need not be valid UTF-8).
Trashed moveToTrash(const QByteArray &path);

// A place in the Trash of the item's volume for a move someone else makes (an administrator's
// script): the info file is created exclusively now, so the name is ours; `target` under the
// Trash's "files" is free. Remove `infoPath` when the move does not happen.
struct TrashSlot
{
    QString target;
    QString infoPath;
    std::optional<Error> error;
};
TrashSlot reserveTrashSlot(const QString &path, const QString &name);

// The home trash folder: "Trash" in the data home ($XDG_DATA_HOME when absolute, else
// ~/.local/share).
QString homeTrashFolder();

// Whether a path lies in the files of a Trash (the home trash, "$topdir/.Trash-$uid" or
// "$topdir/.Trash/$uid").
bool isInTrash(const QString &path);

// After an item left the Trash: removes the info file that belonged to it.
void forgetTrashed(const QString &trashedPath);

} // namespace FileSystem
