#pragma once

#include "platform/FileSystem.h"

#include <QString>

#include <optional>
#include <sys/types.h>

// Aliases. One made here is a symbolic link, the alias every program on Linux follows. Alias files
// of the program's earlier format are still read: a small text file whose first line is a fixed
// marker, then the target's path, device and inode, so a moved target can be told from a new file
// at the old path.
namespace FileSystem {

inline constexpr qint64 aliasMaxSize = 4096;

struct AliasTarget
{
    QString path;
    dev_t device = 0;
    ino_t inode = 0;
};

// Makes a symbolic link to `target` at `path` (EEXIST when taken). It names the target relative
// to its own folder where the target lies in that folder or below it, so the two can be moved
// together; by its absolute path otherwise.
std::optional<Error> makeAlias(const QString &path, const QString &target);
// A regular file of at most 4 KiB that begins with the marker line.
bool isAliasFile(const QString &path);
// The same test for the entry `name` of an open folder, which reads only the first bytes of a file
// that is not an alias; `path` is the entry's full path.
bool isAliasFileAt(int folder, const char *name, const QString &path);
// What an alias file points at; nullopt when `path` is not one.
std::optional<AliasTarget> readAlias(const QString &path);
// The bytes of an alias file; none unless they begin with the marker and name a target.
std::optional<AliasTarget> parseAlias(const QByteArray &bytes);
// The target's path when it still is the same item (device and inode); nullopt otherwise.
std::optional<QString> resolveAlias(const QString &path);

} // namespace FileSystem
