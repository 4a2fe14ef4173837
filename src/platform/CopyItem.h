#pragma once

#include "platform/FileSystem.h"

namespace FileSystem {

// Copies a file, link or whole folder to `to`, which must not exist: the top item is created
// exclusively (O_EXCL, mkdir), so nothing already there is ever replaced. Files keep their
// permission bits, links are copied as links. On failure whatever this call created is removed.
std::optional<Error> copyItem(const QString &from, const QString &to);

// Removes a file, link or folder tree (links are not followed).
std::optional<Error> removeTree(const QString &path);
std::optional<Error> removeTree(const QByteArray &path);

} // namespace FileSystem
