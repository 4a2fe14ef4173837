#pragma once

#include <QIcon>
#include <QString>
#include <optional>

// The icon of a kind of file, by extension ("folder" or none for folders), from the icon theme
// through the MIME database; looked up once per key for the life of the process. Main thread.
namespace FileIcon {

std::optional<QIcon> icon(const std::optional<QString> &ext);
// The icon of an item on disk: its own type, by its content and name (a folder a folder, a
// "Makefile" a makefile), whatever its name ends with.
QIcon forFile(const QString &path);
int lookups(); // how many keys were looked up (not served from the cache)

} // namespace FileIcon
