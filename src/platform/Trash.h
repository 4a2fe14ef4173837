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
// Moves `path` to the Trash of its volume as the item that lay at `originalPath` (on the same
// volume): for an item swapped out of its place under another name. The info file names
// `originalPath`, and the entry takes its name.
Trashed moveToTrashAs(const QByteArray &path, const QByteArray &originalPath);

// Puts a file (a link as the link; never a folder) in the Trash of its volume by a second hard
// link while it keeps its own name: the info file first, then the link. A link that an earlier,
// interrupted call left for this same file and path is taken over and `*reused` is set. When the
// volume or the item allows no link (EXDEV, EPERM, EMLINK, EOPNOTSUPP), the error says so and
// nothing is left behind.
Trashed linkToTrash(const QByteArray &path, bool *reused = nullptr);

// Whether the item's volume has a Trash we may use (its folders are made ready): the error, and
// whether it means there is none, as moveToTrash would give them.
Trashed trashReady(const QByteArray &path);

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
void forgetTrashed(const QByteArray &trashedPath);

} // namespace FileSystem
