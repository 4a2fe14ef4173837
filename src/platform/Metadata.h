#pragma once

#include <QDateTime>
#include <QString>
#include <functional>
#include <optional>

// Metadata the system keeps about files. There is no metadata index here: an application's last
// use is its executable's access time (a bundle's, or the program file given) when that is later
// than the time the file was put in place, its change time (a launch reads it; installing does not
// count: a package manager writes the file, keeps the package's modification time and leaves an
// access time of the install). Tests install their own look-up.
namespace Metadata {

std::optional<QDateTime> lastUsedDate(const QString &path);

struct LastUse
{
    std::optional<QDateTime> date;
    // No use since the file was put in place, on a file system that records reads (not mounted
    // read-only or noatime); false when that cannot be known.
    bool unused = false;
};
LastUse lastUse(const QString &path);

using LastUsedLookup = std::function<std::optional<QDateTime>(const QString &path)>;
void setLastUsedLookup(LastUsedLookup lookup); // an empty look-up restores the default

} // namespace Metadata
